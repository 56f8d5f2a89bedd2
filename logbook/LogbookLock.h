#pragma once

#include "logbook/FileLock.h"
#include "logbook/LogbookWait.h"

#include <QString>

#include <stdexcept>

// One Write at a time on a logbook: Write holds the lock exclusively for its whole run, a read
// holds it shared while it reads, so that it never reads pages while they are written. Taking
// it waits, as LogbookWait says, for the run that holds it to end, and refuses after that.
class LogbookLock
{
public:
    // How long one look at the lock waits before the next.
    static constexpr int PollMs = 50;

    // The wait ended because LogbookWait::Stop asked for it.
    struct Stopped : std::runtime_error
    {
        Stopped() : std::runtime_error("the wait for the logbook was stopped") {}
    };

    static const QString& WaitingNotice();
    static QString BusyError(const QString& path);

    // Throws BusyError(path) when the lock stays taken for the whole wait. A file that cannot be
    // opened is not locked: whoever opens it next tells why.
    LogbookLock(const QString& path, FileLock::Mode mode, const LogbookWait& wait);

private:
    FileLock Lock;
};
