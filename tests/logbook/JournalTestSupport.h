#pragma once

#include "logbook/JetCutPoint.h"
#include "logbook/JetLogbook.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <set>
#include <stdexcept>
#include <tuple>

#include <sys/wait.h>
#include <unistd.h>

// Helpers of the journal tests: a Write run and a Write cut off as by a power cut.
namespace JournalTest {

// Marks every QSO of the logbook at `path` as confirmed by LoTW, the way "Write" marks the
// QSOs its credits match, and closes the logbook.
inline void RunWrite(const QString& path)
{
    JetLogbook book(path, true);
    std::set<std::tuple<QString, QString, QString>> done;
    for (const LogbookQso& qso : book.Qsos()) {
        if (!qso.Call || !qso.Band || !qso.Mode)
            continue;
        const auto key = std::tuple(*qso.Call, *qso.Band, *qso.Mode);
        if (!done.insert(key).second)
            continue;
        book.SetConfirmed(StatusColumn::LotwQslRcvd, qso.Call->toLatin1(), qso.Band->toLatin1(),
                          qso.Mode->toLatin1(), std::nullopt);
    }
    book.Flush();
}

// The number of changes to files a run of `work` makes.
inline int CountChanges(const std::function<void()>& work)
{
    JetCutPoint::ResetCount();
    work();
    return JetCutPoint::Count();
}

// Runs `work` in a child process that dies right before its change number `change` (torn: half
// of that write reaches the file); returns the child's exit status: JetCutPoint::ExitCode when
// it was cut, 0 when `work` ended first, 1 when it threw.
inline int RunCut(const std::function<void()>& work, int change, bool torn)
{
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        JetCutPoint::ResetCount();
        JetCutPoint::StopBefore(change, torn);
        try {
            work();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        throw std::runtime_error("the child process did not end normally");
    return WEXITSTATUS(status);
}

} // namespace JournalTest
