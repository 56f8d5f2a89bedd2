#pragma once

#include "logbook/LogbookQso.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The other direction of Verify: the QSOs the logbook marks as credited ("V" in QSL_Rcvd or
// APP_DXKeeper_LotW_QSL_RCVD) that no credit of the file matches, as Verify matches credits
// (hand links included), with a card credit for QSL_Rcvd and a LoTW credit for the other. Only
// the rows of station callsigns that the credits match at least once are looked at (an empty
// or missing station callsign is one of its own): the marked rows of other own calls, which
// another account's credit file covers, are only counted.
class MarkedQsoCheck
{
public:
    enum class Finding
    {
        NoCredit,           // marked V, no credit matches it
        CardMarkLotwCredit, // V as card, but a LoTW credit matches it
        LotwMarkCardCredit  // V as LoTW, but a card credit matches it
    };
    struct Marked
    {
        std::size_t Position = 0; // in the rows given to the constructor
        Finding What = Finding::NoCredit;
        bool Card = false, Lotw = false; // the columns holding a V that no credit backs
    };

    explicit MarkedQsoCheck(const std::vector<LogbookQso>& qsos);

    // Whether a status cell marks the QSO as credited.
    static bool IsMarked(const std::optional<QString>& cell);
    // The finding as the log and the report name it.
    static QString Text(Finding what);
    // "card", "LoTW" or "card and LoTW": the columns of a QSO that hold a V.
    static QString MarkedColumns(const LogbookQso& qso);
    // A QSO in words for a line: call, begin, band and mode ("SP9XYZ 2020-02-02 02:02:00 80m SSB").
    static QString Words(const LogbookQso& qso);

    // A credit matched the QSO at that position; paper: a card credit.
    void Back(std::size_t position, bool paper);
    // The QSO at that position as the check sees it: which of its V no credit backs (neither:
    // it is no finding), and the finding it makes, whatever its station callsign.
    Marked Look(std::size_t position) const;
    // Looks at every row once all credits are in; the findings in the order of the rows.
    void Run();

    const std::vector<Marked>& Findings() const { return findings; }
    // The marked rows left out as QSOs of other own calls.
    int OtherCalls() const { return otherCalls; }

private:
    static QString StationKey(const LogbookQso& qso);

    const std::vector<LogbookQso>& qsos;
    std::vector<std::uint8_t> backing; // per row: CardBacked | LotwBacked
    std::vector<std::size_t> backed;   // the rows some credit matched
    std::vector<Marked> findings;
    int otherCalls = 0;
};
