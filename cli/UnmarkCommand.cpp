/*
 * Runs unmarks, unmark and unmark --undo. The undo needs only the credit file, while listing and
 * marking open the logbook to look the QSO up. Each result becomes lines joined by newlines and
 * written to out with a final newline, and 0 is returned.
 */
#include "cli/UnmarkCommand.h"

#include "logbook/JetLogbookEngine.h"
#include "reconcile/HandLinks.h"
#include "reconcile/ManualUnmark.h"
#include "reconcile/MarkedQsoCheck.h"
#include "reconcile/UnmarksFile.h"

#include <QStringList>

namespace {

// One line per unmark in the unmarks file beside the credit file: whether its QSO is missing from
// the logbook, still marked V and in which columns, or no longer marked, with the time of the
// request in ISO form.
QStringList Listing(const QString& creditFile, const std::vector<LogbookQso>& qsos)
{
    const UnmarksFile file = UnmarksFile::Read(UnmarksFile::PathFor(creditFile));
    if (file.IsEmpty())
        return {QStringLiteral("No QSO is to be unmarked.")};
    QStringList lines;
    for (const Unmark& unmark : file.Unmarks()) {
        const std::optional<std::size_t> at = QsoPosition(qsos, unmark.QsoNumber);
        // The cases are checked in order: no position in the logbook, no column marked V,
        // otherwise the marked columns are named.
        const QString what =
            !at ? QStringLiteral("not in the logbook")
            : MarkedQsoCheck::MarkedColumns(qsos[*at]).isEmpty()
                ? MarkedQsoCheck::Words(qsos[*at]) + QStringLiteral(", no longer marked V")
                : MarkedQsoCheck::Words(qsos[*at]) + QStringLiteral(", marked V as ") +
                      MarkedQsoCheck::MarkedColumns(qsos[*at]);
        lines << QStringLiteral("QSO %1: %2 (asked for %3)")
                     .arg(unmark.QsoNumber)
                     .arg(what, unmark.Unmarked.toString(Qt::ISODate));
    }
    return lines;
}

} // namespace

int RunUnmarkCommand(const CliOptions& options, std::FILE* out)
{
    QStringList lines;
    // The undo only applies to the unmark job and opens no logbook, so it works even for a QSO the
    // logbook no longer holds.
    if (options.job == CliOptions::Job::Unmark && options.undo) {
        UndoUnmark(options.creditFile, options.qsoNumber);
        lines << QStringLiteral("QSO %1 is no longer to be unmarked.").arg(options.qsoNumber);
    } else {
        const std::unique_ptr<ILogbook> logbook =
            JetLogbookEngine().OpenDatabase(options.logbook, false);
        if (options.job == CliOptions::Job::Unmarks) {
            lines = Listing(options.creditFile, logbook->Qsos());
        } else {
            // The logbook's QSOs are passed so that a QSO number that is not in the logbook can be
            // refused before the request is written.
            UnmarkQso(options.creditFile, logbook->Qsos(), options.qsoNumber,
                      QDateTime::currentDateTimeUtc());
            lines << QStringLiteral("QSO %1 will be unmarked at the next Write: its V becomes "
                                    "Y (confirmed, not credited).")
                         .arg(options.qsoNumber);
        }
    }
    // The listing always holds at least one line, so text is never only a newline.
    const QByteArray text = lines.join(u'\n').toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), out);
    return 0;
}
