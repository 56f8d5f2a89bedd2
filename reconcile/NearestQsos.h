#pragma once

#include "logbook/LogbookQso.h"
#include "reconcile/CreditFacts.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Finds the QSOs of the logbook nearest to a credit: those with the same home call (see
// HomeCall), and those of the same DXCC entity, band and mode group that begin within a day of
// it; ordered by how many of call, band, mode, time and entity agree, then by time distance. A
// time that looks like a slip (the same day and time in another year, or whole hours off as by
// a time zone) agrees as a time in the window does, and ranks after it.
// Built from all rows at once, when the first credit needs a look.
class NearestQsos
{
public:
    explicit NearestQsos(const std::vector<LogbookQso>& qsos);

    // Positions in the vector given to the constructor, nearest first, at most `count`.
    std::vector<std::size_t> Find(const CreditFacts& credit, std::size_t count) const;
    // The station callsign most rows of the logbook carry; empty when none does.
    QString CommonStationCallsign() const;

private:
    int Agreement(const CreditFacts& credit, const LogbookQso& qso, int timeRank) const;

    struct Timed
    {
        double Begin;
        std::uint32_t Position;
    };

    const std::vector<LogbookQso>& Qsos;
    std::vector<std::uint64_t> ByCall; // home-call hash << 32 | position, sorted
    // The rows with a begin time and a DXCCID below EntityLimit (the DXCC entity codes), of
    // entity e in EntityRows[EntityStart[e], EntityStart[e + 1]).
    static constexpr qint64 EntityLimit = 1024;
    std::vector<std::uint32_t> EntityStart;
    std::vector<Timed> EntityRows;
};
