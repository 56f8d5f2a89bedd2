#pragma once

#include <QByteArray>

// Where a job (the credit download, the reconciliation) reports what it does. The window shows
// it in its log pane and progress bar; the command line prints it.
class IJobReport
{
public:
    virtual ~IJobReport() = default;
    // The job's report starts here; the window clears its log pane.
    virtual void Begin() {}
    // A log text in the program's code page; every "\r" in it starts a new line.
    virtual void Log(const QByteArray& text) = 0;
    // The position among maximum steps; maximum 0 while the number of steps is not known yet.
    virtual void Progress(int position, int maximum) = 0;
    // Called at the job's waiting points, so that the caller's own events (an "Abort", a
    // close) are handled while the job runs.
    virtual void Pending() {}
    // Asked by the reconciliation between two credits; true stops it there.
    virtual bool AbortRequested() { return false; }
};
