/*
 * Reads the credit record on the given line. For link it opens the logbook, refuses a needless
 * link and links with the current UTC time; otherwise it removes the hand link. A one-line
 * confirmation goes to out, and 0 is returned once that is written.
 */
#include "cli/LinkCommand.h"

#include "logbook/JetLogbookEngine.h"
#include "reconcile/ManualLink.h"

#include <QDateTime>

int RunLinkCommand(const CliOptions& options, std::FILE* out)
{
    const QByteArray record = CreditRecordAt(options.creditFile, options.creditLine);
    QString done;
    if (options.job == CliOptions::Job::Link) {
        const std::unique_ptr<ILogbook> logbook =
            JetLogbookEngine().OpenDatabase(options.logbook, false);
        // The refusal comes before LinkCredit, so nothing is written for a credit that would match
        // a QSO by itself.
        RefuseNeedlessLink(record, logbook->Qsos(), options.creditLine);
        LinkCredit(options.creditFile, record, logbook->Qsos(), options.qsoNumber,
                   QDateTime::currentDateTimeUtc());
        done = QStringLiteral("The credit on line %1 is linked by hand to QSO %2.")
                   .arg(options.creditLine)
                   .arg(options.qsoNumber);
    } else {
        UnlinkCredit(options.creditFile, record, options.creditLine);
        done = QStringLiteral("The credit on line %1 is no longer linked by hand.")
                   .arg(options.creditLine);
    }
    const QByteArray line = done.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), out);
    return 0;
}
