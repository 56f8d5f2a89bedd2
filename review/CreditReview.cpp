/*
 * Builds the review's list of credits from the mismatch report beside the credit file. It checks
 * each report row against the credit file's current line and finds the nearest QSOs again in the
 * logbook. The constructor reads the report only when it exists, then MarkNewCredits compares
 * records with the previous download. A links file, unmarks file or logbook that cannot be read
 * becomes a sentence in Note; a report that cannot be read throws. Link, Unlink, Unmark and
 * UndoUnmark first call the functions that write the side files and only then update the in-memory
 * ReviewCredit, so a thrown error leaves the row as it was.
 */
#include "review/CreditReview.h"

#include "logbook/LogbookWait.h"

#include "adif/AdifFile.h"
#include "adif/CreditLineReader.h"
#include "adif/PreviousCreditFile.h"
#include "adif/TQsl.h"
#include "logbook/JetLogbookEngine.h"
#include "reconcile/CreditWindow.h"
#include "reconcile/CsvText.h"
#include "reconcile/HandLinks.h"
#include "reconcile/HomeCall.h"
#include "reconcile/LinksFile.h"
#include "reconcile/ManualLink.h"
#include "reconcile/ManualUnmark.h"
#include "reconcile/UnmarksFile.h"
#include "reconcile/MismatchReport.h"
#include "reconcile/NearestQsos.h"
#include "reconcile/QsoDifferences.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>

namespace {

// Cells of a report row.
enum Cell
{
    // The enumerators take the values 0 upward, which are the column positions of a report row's
    // own cells.
    LineCell,
    FindingCell,
    CallCell,
    DateCell,
    TimeCell,
    BandCell,
    ModeCell,
    DxccCell,
    ConfirmedByCell,
    LogbookRowCell
};

// The nearest credits of a marked QSO's row, as candidates that cannot be linked.
std::vector<ReviewCandidate> ReportCredits(const QStringList& row)
{
    std::vector<ReviewCandidate> candidates;
    // The loop walks groups of CellsPerCredit cells from FirstCreditCell onward. A group whose
    // first cell, the credit's line, is empty is skipped, and a short last group reads its missing
    // cells as empty through value().
    for (qsizetype at = MismatchReport::FirstCreditCell; at < row.size();
         at += MismatchReport::CellsPerCredit) {
        const QStringList cells = row.mid(at, MismatchReport::CellsPerCredit);
        if (cells.value(0).isEmpty())
            continue;
        ReviewCandidate c;
        c.Call = cells.value(1);
        c.Begin = cells.value(2);
        c.Band = cells.value(3);
        c.Mode = cells.value(4);
        c.Dxcc = cells.value(5);
        // Candidates built here keep Number 0 and SameCall false, so they show without a number
        // and cannot be linked.
        c.Differences = QStringLiteral("the credit on line %1 (%2), matching %3")
                            .arg(cells.value(0), cells.value(6), cells.value(7));
        candidates.push_back(c);
    }
    return candidates;
}

// The finding and the credit's or QSO's facts of a row of the report.
ReviewCredit RowFacts(const QStringList& row)
{
    ReviewCredit facts;
    facts.Finding = row.value(FindingCell);
    facts.Call = row.value(CallCell);
    facts.Date = row.value(DateCell);
    facts.Time = row.value(TimeCell);
    facts.Band = row.value(BandCell);
    facts.Mode = row.value(ModeCell);
    facts.Dxcc = row.value(DxccCell);
    facts.ConfirmedBy = row.value(ConfirmedByCell);
    return facts;
}

// A marked QSO's row of the report.
ReviewCredit MarkedRow(const QStringList& row, const UnmarksFile& unmarks)
{
    ReviewCredit marked = RowFacts(row);
    // mid(4) drops the four-character "QSO " prefix, so "QSO 16" gives 16; text that does not
    // parse gives 0, which reads as a credit rather than a marked QSO.
    marked.MarkedQso = row.value(LogbookRowCell).mid(4).toLongLong(); // "QSO 16"
    // If the unmarks file could not be read, the path-only object from ReadReport is used.
    marked.UnmarkAsked = unmarks.Contains(marked.MarkedQso);
    marked.Candidates = ReportCredits(row);
    return marked;
}

ReviewCandidate Candidate(const QStringList& cells, const QString& creditCall)
{
    ReviewCandidate c;
    c.Number = cells.value(0).toLongLong();
    c.Call = cells.value(1);
    c.Begin = cells.value(2);
    c.Band = cells.value(3);
    c.Mode = cells.value(4);
    c.Dxcc = cells.value(5);
    c.Differences = cells.value(6);
    // SameCall decides whether the candidate may be linked; a candidate with an empty call is
    // never linkable.
    c.SameCall = !c.Call.isEmpty() && SameHomeCall(c.Call, creditCall);
    return c;
}

// The report's own nearest QSOs, for when the logbook cannot be read.
std::vector<ReviewCandidate> ReportCandidates(const QStringList& row, const QString& creditCall)
{
    std::vector<ReviewCandidate> candidates;
    // QSO groups start right after the credit's own CreditCells. A group is kept when either its
    // number or its call is filled.
    for (qsizetype at = MismatchReport::CreditCells; at < row.size();
         at += MismatchReport::CellsPerQso) {
        const QStringList cells = row.mid(at, MismatchReport::CellsPerQso);
        if (!cells.value(0).isEmpty() || !cells.value(1).isEmpty())
            candidates.push_back(Candidate(cells, creditCall));
    }
    return candidates;
}

[[noreturn]] void Unreadable(const QString& path, const QString& why)
{
    throw std::runtime_error(QStringLiteral("The report %1 cannot be read: %2")
                                 .arg(QDir::toNativeSeparators(path), why)
                                 .toStdString());
}

} // namespace

// A null engine is replaced by a JetLogbookEngine. reportPath is derived from the credit file
// before the body runs, because the body tests it.
CreditReview::CreditReview(const QString& creditFile, const QString& logbookPath,
                           const QString& accountCall, std::unique_ptr<ILogbookEngine> engine)
    : creditFile(creditFile), reportPath(MismatchReport::PathFor(creditFile)),
      engine(engine ? std::move(engine) : std::make_unique<JetLogbookEngine>()),
      logbookPath(logbookPath)
{
    hasReport = QFile::exists(reportPath);
    if (hasReport)
        ReadReport(creditFile, accountCall);
    // This runs even without a report: credits is then empty and only hasPreviousDownload is set.
    MarkNewCredits();
}

CreditReview::~CreditReview() = default;

void CreditReview::ReadReport(const QString& creditFile, const QString& accountCall)
{
    QFile file(reportPath);
    // Unreadable throws, so nothing below runs on an open failure.
    if (!file.open(QIODevice::ReadOnly))
        Unreadable(reportPath, file.errorString());
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(file.readAll());
    const std::optional<QList<QStringList>> rows = ParseCsv(text);
    // The report is rejected on invalid UTF-8, a CSV parse failure, no rows at all, or a first
    // header cell other than "line".
    if (utf8.hasError() || !rows || rows->isEmpty() || rows->first().value(0) != u"line")
        Unreadable(reportPath, QStringLiteral("not a report of this program"));
    QByteArrayList lines;
    // Report line numbers are 1-based, so line n is lines[n - 1].
    LoadAdifLines(lines, creditFile);

    QStringList notes;
    // If Read throws, the object built from the path alone stays in use, and the error becomes a
    // note instead of stopping the review.
    LinksFile links(LinksFile::PathFor(creditFile));
    try {
        links = LinksFile::Read(LinksFile::PathFor(creditFile));
    } catch (const std::exception& e) {
        notes << QString::fromUtf8(e.what()) + QStringLiteral(" No credit shows a link.");
    }
    UnmarksFile unmarks(UnmarksFile::PathFor(creditFile));
    try {
        unmarks = UnmarksFile::Read(UnmarksFile::PathFor(creditFile));
    } catch (const std::exception& e) {
        notes << QString::fromUtf8(e.what()) + QStringLiteral(" No QSO shows as to be unmarked.");
    }
    std::unique_ptr<NearestQsos> nearest;
    QString ownCall = accountCall.trimmed();
    try {
        // A Write running elsewhere would keep the window waiting: it is not waited for.
        LogbookWait noWait;
        noWait.TimeoutMs = 0;
        const std::unique_ptr<ILogbook> logbook =
            this->engine->OpenDatabase(logbookPath, false, noWait);
        // The rows are copied into qsos. The logbook pointer goes out of scope at the end of this
        // try block.
        qsos = logbook->Qsos();
        logbookRead = true;
        nearest = std::make_unique<NearestQsos>(qsos);
        // A given account call always wins; the logbook's common station callsign is used only
        // when the account call is blank.
        if (ownCall.isEmpty() && logbook->HasStationCallsign())
            ownCall = nearest->CommonStationCallsign();
    } catch (const std::exception& e) {
        notes << QStringLiteral("The logbook could not be read (%1): the report's nearest QSOs "
                                "are shown, and no QSO can be marked.")
                     .arg(QString::fromUtf8(e.what()));
    }

    // Row 0 is the header checked above.
    for (qsizetype r = 1; r < rows->size(); ++r) {
        const QStringList& row = rows->at(r);
        bool ok = false;
        const int number = row.value(LineCell).toInt(&ok);
        // A row whose line cell is not a number is a marked QSO row only if its finding starts
        // with "marked V"; other such rows are dropped.
        if (!ok && row.value(FindingCell).startsWith(QStringLiteral("marked V"))) {
            credits.push_back(MarkedRow(row, unmarks));
            continue;
        }
        if (!ok) // a logbook row that could not be read
            continue;
        ReviewCredit credit = RowFacts(row);
        credit.Line = number;
        // The report names the credit by its line: that line must still hold it.
        TQsl qsl;
        CreditFacts facts;
        bool fits = number >= 2 && number <= lines.size();
        if (fits) {
            credit.Record = lines.at(number - 1);
            try {
                ParseCreditLine(credit.Record, qsl);
                facts = FactsOf(qsl, number);
                // The credit line still fits only if its call, band, mode and date text all equal
                // the report's; a parse error counts as a mismatch.
                fits = facts.Call == credit.Call && facts.Band == credit.Band &&
                       facts.Mode == credit.Mode &&
                       MismatchReport::DateText(facts.Begin) == credit.Date;
            } catch (const std::exception&) {
                fits = false;
            }
        }
        // One mismatch discards every credit read so far and replaces all earlier notes with this
        // one, so the review shows nothing stale.
        if (!fits) {
            credits.clear();
            notes = QStringList{QStringLiteral("The report does not fit the credit file any more: "
                                               "run Verify again.")};
            break;
        }
        // The hand link is looked up by the record's exact bytes.
        if (const HandLink* link = links.Find(credit.Record))
            credit.LinkedQso = link->QsoNumber;
        if (!nearest) {
            credit.Candidates = ReportCandidates(row, credit.Call);
        } else {
            // found holds indexes into qsos, nearest first.
            std::vector<std::size_t> found = nearest->Find(facts, NearestShown);
            // The linked QSO shows too, wherever it ranks.
            if (credit.LinkedQso)
                if (const auto at = QsoPosition(qsos, credit.LinkedQso);
                    at && std::find(found.begin(), found.end(), *at) == found.end())
                    found.push_back(*at);
            for (const std::size_t at : found)
                credit.Candidates.push_back(Candidate(
                    MismatchReport::QsoCells(qsos[at], QsoDifferences(facts, qsos[at], ownCall)),
                    credit.Call));
        }
        credits.push_back(credit);
    }
    // Notes are joined with spaces; no notes leaves Note empty.
    note = notes.join(u' ');
}

void CreditReview::Link(std::size_t credit, qint64 qsoNumber)
{
    ReviewCredit& c = credits.at(credit);
    // credits.at throws out_of_range for a bad index before the logbook check.
    if (!logbookRead)
        throw std::runtime_error("The logbook could not be read: no QSO can be marked.");
    // LinkedQso changes only after LinkCredit returns, so a thrown error leaves the row unlinked
    // as before.
    LinkCredit(creditFile, c.Record, qsos, qsoNumber, Now());
    c.LinkedQso = qsoNumber;
}

void CreditReview::Unlink(std::size_t credit)
{
    ReviewCredit& c = credits.at(credit);
    // Unlinking does not need the logbook, so it works even when logbookRead is false.
    UnlinkCredit(creditFile, c.Record, c.Line);
    c.LinkedQso = 0;
}

void CreditReview::Unmark(std::size_t row)
{
    ReviewCredit& marked = credits.at(row);
    if (!logbookRead)
        throw std::runtime_error("The logbook could not be read: no QSO can be unmarked.");
    if (!marked.MarkedQso)
        throw std::runtime_error("Only a QSO marked as credited can be unmarked.");
    UnmarkQso(creditFile, qsos, marked.MarkedQso, Now());
    marked.UnmarkAsked = true;
}

void CreditReview::UndoUnmark(std::size_t row)
{
    ReviewCredit& marked = credits.at(row);
    ::UndoUnmark(creditFile, marked.MarkedQso);
    marked.UnmarkAsked = false;
}

void CreditReview::MarkNewCredits()
{
    // nullopt means no previous download was kept, and every NewSinceLastDownload then stays
    // false.
    const std::optional<QByteArrayList> previous = PreviousCreditFile::Read(creditFile);
    hasPreviousDownload = previous.has_value();
    if (!previous)
        return;
    const QSet<QByteArray> before(previous->begin(), previous->end());
    for (ReviewCredit& credit : credits)
        credit.NewSinceLastDownload = !credit.MarkedQso && !before.contains(credit.Record);
}
