/*
 * Turns a parsed credit into the times a logbook QSO may begin at and into the facts the mismatch
 * report compares. Times are days; window ends are cut to whole seconds.
 */
#include "reconcile/CreditWindow.h"

#include "adif/CodePage.h"
#include "adif/TQsl.h"

#include <cmath>
#include <tuple>

namespace {

constexpr double MsPerDay = 86400000.0;

// Takes a date-time to the nearest millisecond, then drops the milliseconds.
double WholeSeconds(double dateTime)
{
    const qint64 ms = std::llround(dateTime * MsPerDay);
    // Floors on both sides of zero: 1500 ms gives 1 s, and -1500 ms gives -(2499 / 1000) = -2 s.
    const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    return static_cast<double>(seconds * 1000) / MsPerDay;
}

} // namespace

std::pair<double, double> TimeWindow(const TQsl& qsl)
{
    if (qsl.PaperQsl)
        return {WholeSeconds(qsl.QsoDateTime), WholeSeconds(qsl.QsoDateTime + 1.0)};
    // 1.0 / 1440 of a day is one minute; a paper credit's window instead spans one whole day.
    return {WholeSeconds(qsl.QsoDateTime - 1.0 / 1440), WholeSeconds(qsl.QsoDateTime + 1.0 / 1440)};
}

CreditFacts FactsOf(const TQsl& qsl, qsizetype line)
{
    CreditFacts facts;
    facts.Line = int(line);
    facts.Call = FromAnsi(qsl.Callsign);
    facts.Band = FromAnsi(qsl.Band);
    facts.Mode = FromAnsi(qsl.Mode);
    bool ok = false;
    // A DXCC that is not a whole number after trimming stays unset.
    const qint64 dxcc = qsl.Dxcc.trimmed().toLongLong(&ok);
    if (ok)
        facts.Dxcc = dxcc;
    facts.Begin = qsl.QsoDateTime;
    std::tie(facts.WindowStart, facts.WindowEnd) = TimeWindow(qsl);
    facts.Paper = qsl.PaperQsl;
    return facts;
}
