#pragma once

#include "jobreport/IJobReport.h"

#include <QElapsedTimer>

#include <cstdio>
#include <functional>

// A job's report on the console: the log pane's lines to standard output as they happen, and
// when standard error is a terminal the one-line progress display of the detail pages, erased
// at the end.
class ConsoleReport : public IJobReport
{
public:
    ConsoleReport(std::FILE* out, std::FILE* err, bool progressOnTerminal);
    ~ConsoleReport() override;

    void Log(const QByteArray& text) override;
    void Progress(int position, int maximum) override;
    void Pending() override;
    bool AbortRequested() override;

    // Called at each waiting point of the job, e.g. to pass on an interrupt.
    std::function<void()> OnPending;
    // Asked between two credits of a reconciliation.
    std::function<bool()> Interrupted;

    // Erases the progress display, if one shows.
    void EraseProgress();

private:
    std::FILE* out;
    std::FILE* err;
    bool progressOnTerminal;
    bool progressShown = false;
    QElapsedTimer sinceFirstPage;
};
