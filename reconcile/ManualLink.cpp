/*
 * Checks and carries out the hand linking commands. CreditRecordAt turns a line number of the
 * credit file into its record, refusing the header, lines out of range and lines that do not
 * parse. LinkCredit and UnlinkCredit read the links file anew, change one link and save the file
 * whole. RefuseNeedlessLink refuses a link for a credit that already finds exactly one QSO within
 * its time window. Each refusal is a std::runtime_error carrying a message for the user, raised
 * before anything is written.
 */
#include "reconcile/ManualLink.h"

#include "adif/AdifFile.h"
#include "adif/CodePage.h"
#include "adif/CreditLineReader.h"
#include "adif/TQsl.h"
#include "logbook/QsoIndex.h"
#include "reconcile/CreditWindow.h"
#include "reconcile/HandLinks.h"
#include "reconcile/HomeCall.h"
#include "reconcile/LinksFile.h"

#include <QByteArrayList>

#include <exception>
#include <stdexcept>

namespace {

[[noreturn]] void Refuse(const QString& message)
{
    // The message is passed on as a UTF-8 std::string.
    throw std::runtime_error(message.toStdString());
}

} // namespace

QByteArray CreditRecordAt(const QString& creditFile, qsizetype line)
{
    QByteArrayList lines;
    LoadAdifLines(lines, creditFile);
    // The reconciliation never reads the first line, the header.
    if (line < 2 || line > lines.size()) {
        const QString where =
            lines.size() < 2 ? QStringLiteral("the file holds no credit")
            : lines.size() == 2
                ? QStringLiteral("the one credit is on line 2")
                : QStringLiteral("the credits are on lines 2 to %1").arg(lines.size());
        Refuse(QStringLiteral("Line %1 of the credit file is no credit: %2.").arg(line).arg(where));
    }
    const QByteArray& record = lines.at(line - 1);
    try {
        TQsl qsl;
        // The parsed credit is thrown away: only whether the line parses counts, and the parser's
        // error text goes into the message.
        ParseCreditLine(record, qsl);
    } catch (const std::exception& e) {
        Refuse(QStringLiteral("Line %1 of the credit file is no credit: %2")
                   .arg(line)
                   .arg(QString::fromUtf8(e.what())));
    }
    return record;
}

void LinkCredit(const QString& creditFile, const QByteArray& record,
                const std::vector<LogbookQso>& qsos, qint64 qsoNumber, const QDateTime& when)
{
    TQsl qsl;
    // A parse error from ParseCreditLine is not caught here and reaches the caller unchanged.
    ParseCreditLine(record, qsl);
    const std::optional<std::size_t> position = QsoPosition(qsos, qsoNumber);
    if (!position)
        Refuse(QStringLiteral("The logbook has no QSO %1.").arg(qsoNumber));
    const LogbookQso& qso = qsos[*position];
    const QString call = FromAnsi(qsl.Callsign);
    // Home calls are compared, so a QSO logged as W1ABC/P accepts a credit for W1ABC. The message
    // says "no call" when the QSO has none.
    if (!qso.Call || !SameHomeCall(*qso.Call, call))
        Refuse(QStringLiteral("QSO %1 is with %2, not with %3 of the credit.")
                   .arg(qsoNumber)
                   .arg(qso.Call ? qso.Call->trimmed() : QStringLiteral("no call"), call));
    // The file is read right before the change so that links made meanwhile stay; a damaged file
    // raises an error and nothing is written.
    LinksFile links = LinksFile::Read(LinksFile::PathFor(creditFile));
    links.Set(record, qsoNumber, when);
    links.Save();
}

void RefuseNeedlessLink(const QByteArray& record, const std::vector<LogbookQso>& qsos,
                        qsizetype line)
{
    TQsl qsl;
    ParseCreditLine(record, qsl);
    // The credit is matched with its time window. Only exactly one match makes the link needless;
    // none or several leave it allowed.
    const std::vector<std::size_t> matches = QsoIndex(qsos).Find(
        FromAnsi(qsl.Callsign), FromAnsi(qsl.Band), FromAnsi(qsl.Mode), TimeWindow(qsl));
    if (matches.size() == 1)
        Refuse(QStringLiteral("The credit on line %1 matches QSO %2 exactly; no link is needed.")
                   .arg(line)
                   .arg(qsos[matches.front()].Number.value_or(0)));
}

void UnlinkCredit(const QString& creditFile, const QByteArray& record, qsizetype line)
{
    LinksFile links = LinksFile::Read(LinksFile::PathFor(creditFile));
    // When there is nothing to remove, the refusal comes before Save, so the file is left
    // untouched.
    if (!links.Remove(record))
        Refuse(QStringLiteral("The credit on line %1 is not linked by hand.").arg(line));
    links.Save();
}
