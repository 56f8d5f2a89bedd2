/*
 * Carries out the unmark commands. BackCredits replays the matching of every credit line against
 * the logbook into a MarkedQsoCheck. UnmarkQso uses that check to refuse a QSO whose every V a
 * credit backs, and otherwise adds the QSO to the unmarks file. UndoUnmark removes it again. Both
 * commands read the unmarks file fresh and save it whole, only after every check has passed.
 */
#include "reconcile/ManualUnmark.h"

#include "adif/AdifFile.h"
#include "adif/CodePage.h"
#include "adif/CreditLineReader.h"
#include "adif/TQsl.h"
#include "logbook/QsoIndex.h"
#include "reconcile/CreditMatch.h"
#include "reconcile/CreditWindow.h"
#include "reconcile/HandLinks.h"
#include "reconcile/MarkedQsoCheck.h"
#include "reconcile/UnmarksFile.h"

#include <QByteArrayList>

#include <stdexcept>

namespace {

[[noreturn]] void Refuse(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

} // namespace

void BackCredits(const QString& creditFile, const std::vector<LogbookQso>& qsos,
                 MarkedQsoCheck& check)
{
    QByteArrayList lines;
    LoadAdifLines(lines, creditFile);
    const QsoIndex index(qsos);
    HandLinks links(creditFile); // a damaged links file links nothing, as in Verify
    TQsl qsl;
    // Starting at 1 skips the header line.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // One qsl is reused for every line; each parse fills it again.
        ParseCreditLine(lines.at(i), qsl);
        const QString call = FromAnsi(qsl.Callsign), band = FromAnsi(qsl.Band),
                      mode = FromAnsi(qsl.Mode);
        std::optional<std::pair<double, double>> window = TimeWindow(qsl);
        // This is the number of QSOs that match within the credit's time window.
        const int first = index.Count(call, band, mode, window->first, window->second);
        // A hand link is used only when the window count is not exactly one, so an exact match
        // overrules the link. When the linked QSO has gone or its call differs, the credit falls
        // through to normal matching.
        if (const HandLink* link = links.Find(lines.at(i)); link && first != 1) {
            if (const auto linked = links.LinkedQso(*link, qsl.Callsign, qsos)) {
                check.Back(*linked, qsl.PaperQsl);
                continue;
            }
        }
        // The count without the window is passed as a lambda, so it is computed only if
        // MatchCredit calls it.
        const CreditMatch match = MatchCredit(first, [&] { return index.Count(call, band, mode); });
        if (!match.Matched())
            continue;
        // When the credit matched without the window, Find searches without it too, so it finds
        // the rows that were counted.
        if (match.WithoutWindow())
            window.reset();
        const std::vector<std::size_t> found = index.Find(call, band, mode, window);
        // Only a single found row is backed; the paper flag decides between a card and a LoTW
        // backing.
        if (found.size() == 1)
            check.Back(found.front(), qsl.PaperQsl);
    }
}

void UnmarkQso(const QString& creditFile, const std::vector<LogbookQso>& qsos, qint64 qsoNumber,
               const QDateTime& when)
{
    const std::optional<std::size_t> position = QsoPosition(qsos, qsoNumber);
    if (!position)
        Refuse(QStringLiteral("The logbook has no QSO %1.").arg(qsoNumber));
    // A QSO without any V has nothing to take back.
    if (MarkedQsoCheck::MarkedColumns(qsos[*position]).isEmpty())
        Refuse(QStringLiteral("QSO %1 is not marked as credited: neither QSL_Rcvd nor "
                              "APP_DXKeeper_LotW_QSL_RCVD holds V.")
                   .arg(qsoNumber));
    MarkedQsoCheck check(qsos);
    BackCredits(creditFile, qsos, check);
    const MarkedQsoCheck::Marked marked = check.Look(*position);
    // Look sets Card and Lotw only for a V that no credit backs, so both false means every V is
    // backed.
    if (!marked.Card && !marked.Lotw)
        Refuse(QStringLiteral("A credit of the file matches QSO %1: its credit mark stays.")
                   .arg(qsoNumber));
    UnmarksFile file = UnmarksFile::Read(UnmarksFile::PathFor(creditFile));
    file.Add(qsoNumber, when);
    file.Save();
}

void UndoUnmark(const QString& creditFile, qint64 qsoNumber)
{
    UnmarksFile file = UnmarksFile::Read(UnmarksFile::PathFor(creditFile));
    if (!file.Remove(qsoNumber))
        Refuse(QStringLiteral("QSO %1 is not to be unmarked.").arg(qsoNumber));
    file.Save();
}
