#pragma once

#include "ChildWork.h"
#include "logbook/JetCutPoint.h"
#include "logbook/JetLogbook.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <set>
#include <stdexcept>
#include <tuple>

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

// A work that RunCut() can cut off: registered under `name`, it gets RunCut()'s arguments.
struct CutRegistration
{
    CutRegistration(const QString& name, std::function<void(const QStringList& args)> work)
        : Registration(QStringLiteral("cut:") + name, [work](const QStringList& args) {
              if (args.size() < 2)
                  return 2;
              JetCutPoint::ResetCount();
              JetCutPoint::StopBefore(args[0].toInt(), args[1] == QLatin1String("torn"));
              try {
                  work(args.mid(2));
              } catch (...) {
                  return 1;
              }
              return 0;
          })
    {
    }
    ChildWork::Registration Registration;
};

inline const CutRegistration WriteWork(QStringLiteral("write"),
                                       [](const QStringList& args) { RunWrite(args.value(0)); });

// Runs the work registered as `name` in a child process that dies right before its change
// number `change` (torn: half of that write reaches the file); returns the child's exit status:
// JetCutPoint::ExitCode when it was cut, 0 when the work ended first, 1 when it threw.
inline int RunCut(const QString& name, const QStringList& args, int change, bool torn)
{
    const int status =
        ChildWork::Run(QStringLiteral("cut:") + name,
                       QStringList{QString::number(change),
                                   torn ? QStringLiteral("torn") : QStringLiteral("whole")} +
                           args);
    if (status < 0)
        throw std::runtime_error("the child process did not end normally");
    return status;
}

} // namespace JournalTest
