/*
 * Takes a shared or exclusive file lock on a logbook: one try at once, then a try every PollMs
 * until the timeout ends, Stop asks to end, or the lock is won.
 */
#include "logbook/LogbookLock.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

const QString& LogbookLock::WaitingNotice()
{
    static const QString notice =
        QStringLiteral("Waiting for another Write on this logbook to finish...");
    return notice;
}

QString LogbookLock::BusyError(const QString& path)
{
    return QStringLiteral("The logbook \"%1\" is being written by another run of this program; "
                          "try again when it has finished")
        .arg(path);
}

LogbookLock::LogbookLock(const QString& path, FileLock::Mode mode, const LogbookWait& wait)
    : Lock(path)
{
    // The notice is logged only when a wait actually begins, not for an unopened file or an
    // immediate lock.
    if (!Lock.IsOpen() || Lock.TryLock(mode))
        return;
    if (wait.Log)
        wait.Log(WaitingNotice());
    // A negative timeout counts as 0: the loop is skipped and BusyError follows the first try.
    const QDeadlineTimer deadline(std::max(0, wait.TimeoutMs));
    while (!deadline.hasExpired()) {
        if (wait.Stop && wait.Stop())
            throw Stopped();
        // Sleeps no longer than the time left, so the last try falls at about the deadline.
        QThread::msleep(ulong(std::min<qint64>(PollMs, deadline.remainingTime())));
        if (Lock.TryLock(mode))
            return;
    }
    throw std::runtime_error(BusyError(path).toStdString());
}
