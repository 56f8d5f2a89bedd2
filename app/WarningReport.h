#pragma once

#include "adif/CodePage.h"
#include "jobreport/IJobReport.h"

#include <QStringList>

// Keeps the warnings of a job that a window runs; the window shows them beside its summary.
class WarningReport : public IJobReport
{
public:
    QStringList Warnings;
    void Log(const QByteArray& text) override
    {
        if (text.startsWith("wrn: "))
            Warnings << FromAnsi(text);
    }
    void Progress(int, int) override {}
};
