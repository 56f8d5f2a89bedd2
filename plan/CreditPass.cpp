/*
 * Walks the credit lines after the header, parses each into a TQsl and looks for the one logbook
 * QSO it stands for. When the credit's time window does not hold exactly one QSO, a hand-made link
 * is tried first. Otherwise, or when the link yields nothing, MatchCredit decides from the window
 * count whether to search with or without the window. The visitor is called for every readable
 * line, with the matched index or none. CreditEntity turns a credit's DXCC field into an entity
 * number.
 */
#include "plan/CreditPass.h"

#include "adif/CreditLineReader.h"
#include "adif/DxccEntities.h"
#include "jobreport/IJobReport.h"
#include "logbook/ILogbook.h"
#include "reconcile/CreditMatch.h"
#include "reconcile/CreditWindow.h"
#include "reconcile/HandLinks.h"

#include <memory>

bool CreditPass::Walk(IJobReport& report, ILogbook& logbook, const QByteArrayList& lines,
                      const QString& creditFile, bool useLinks, const Visit& visit)
{
    // Links are read only when asked for, and a warning from reading them is logged once before
    // the walk.
    std::unique_ptr<HandLinks> links;
    if (useLinks) {
        links = std::make_unique<HandLinks>(creditFile);
        if (!links->Warning().isEmpty())
            report.Log(links->Warning());
    }
    const std::vector<LogbookQso>& qsos = logbook.Qsos();
    // One TQsl is reused for every line.
    TQsl qsl;
    // Starts at 1 to skip the header; i + 1 in the log is the line's 1-based place in the file.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Checked before each line, so after a stop no further line is parsed or visited.
        if (report.AbortRequested())
            return false;
        const QByteArray& line = lines.at(i);
        try {
            ParseCreditLine(line, qsl);
        } catch (const std::exception& e) {
            report.Log("wrn: Line " + QByteArray::number(i + 1) +
                       " of the credit file cannot be read and was left out: " + e.what());
            continue;
        }
        const auto [start, end] = TimeWindow(qsl);
        // Counts the QSOs with the credit's call, band and mode that begin inside the window.
        const int first = logbook.CountQsos(qsl.Callsign, qsl.Band, qsl.Mode, start, end);
        std::optional<std::size_t> matched;
        // A link made by hand stands where the window holds no single QSO, as in Verify.
        if (links && first != 1)
            if (const HandLink* link = links->Find(line))
                matched = links->LinkedQso(*link, qsl.Callsign, qsos);
        // Runs without links, when the window held exactly one QSO, or when no link applies or it
        // gave no QSO.
        if (!matched) {
            const CreditMatch match = MatchCredit(
                first, [&] { return logbook.CountQsos(qsl.Callsign, qsl.Band, qsl.Mode); });
            if (match.Matched()) {
                const std::vector<std::size_t> found = logbook.FindQsos(
                    qsl.Callsign, qsl.Band, qsl.Mode,
                    match.WithoutWindow() ? std::nullopt
                                          : std::optional<std::pair<double, double>>({start, end}));
                // Only a single hit counts; two or more QSOs leave the credit unmatched.
                if (found.size() == 1)
                    matched = found.front();
            }
        }
        // Called for unmatched credits too, with an empty matched.
        visit(i, qsl, matched);
    }
    return true;
}

std::optional<qint64> CreditEntity(const TQsl& credit)
{
    bool ok = false;
    // Blanks around the number are ignored; an empty or non-numeric field fails toLongLong and
    // gives none.
    const qint64 entity = credit.Dxcc.trimmed().toLongLong(&ok);
    if (!ok || !IsDxccEntity(entity))
        return std::nullopt;
    return entity;
}
