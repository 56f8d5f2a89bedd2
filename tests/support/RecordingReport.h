#pragma once

#include "jobreport/IJobReport.h"

#include <QByteArrayList>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A job report that keeps everything a job reported, for the tests of the jobs.
class RecordingReport : public IJobReport
{
public:
    QByteArrayList Texts;      // every logged text, as logged
    QList<int> ProgressValues; // each new position, in order (as a progress bar records them)
    int Maximum = 0;           // the last maximum given, once known
    int Begins = 0;
    std::function<void()> OnPending;  // called at the job's waiting points
    std::function<bool()> AbortAfter; // asked between two credits

    // The lines the window's pane and the command line show: every "\r" starts a new one.
    QStringList Lines() const
    {
        QStringList lines;
        for (const QByteArray& text : Texts)
            for (const QByteArray& line : text.split('\r'))
                lines << QString::fromLatin1(line);
        return lines;
    }

    void Begin() override
    {
        ++Begins;
        Texts.clear();
    }
    void Log(const QByteArray& text) override { Texts << text; }
    void Progress(int position, int maximum) override
    {
        if (maximum > 0)
            Maximum = maximum;
        if (position > Maximum)
            position = Maximum;
        if (position != last)
            ProgressValues << position;
        last = position;
    }
    void Pending() override
    {
        if (OnPending)
            OnPending();
    }
    bool AbortRequested() override { return AbortAfter && AbortAfter(); }

private:
    int last = 0;
};
