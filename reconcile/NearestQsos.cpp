#include "reconcile/NearestQsos.h"

#include "reconcile/HomeCall.h"
#include "reconcile/ModeGroup.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <tuple>

namespace {

constexpr std::uint32_t HashStart = 2166136261u;

std::uint32_t HashStep(std::uint32_t hash, QChar c)
{
    char16_t u = c.unicode();
    u = u >= u'a' && u <= u'z' ? char16_t(u - 32) : u < 128 ? u : c.toUpper().unicode();
    return (hash ^ u) * 16777619u;
}

// The capital of each ASCII character as HashStep() takes it, and Cut for the slash and the
// blanks (QChar::isSpace()), where a call may have more than its home call.
constexpr char16_t Cut = 0xffff;
constexpr std::array<char16_t, 128> AsciiCapitals = [] {
    std::array<char16_t, 128> capitals{};
    for (char16_t u = 0; u < 128; ++u)
        capitals[u] = u >= u'a' && u <= u'z' ? char16_t(u - 32) : u;
    for (const char16_t u : {u'/', u' ', u'\t', u'\n', u'\v', u'\f', u'\r'})
        capitals[u] = Cut;
    return capitals;
}();

// The hash of the home call of a call with a slash or blanks.
Q_NEVER_INLINE std::uint32_t HomeCallHash(QStringView call)
{
    std::uint32_t hash = HashStart;
    for (const QChar h : HomeCall(call))
        hash = HashStep(hash, h);
    return hash;
}

// Most calls have neither a slash nor blanks: one pass over them, in the loop over all rows.
Q_ALWAYS_INLINE std::uint32_t CallHash(QStringView call)
{
    std::uint32_t hash = HashStart;
    for (const QChar c : call) {
        const char16_t u = c.unicode();
        if (u < 128) {
            const char16_t capital = AsciiCapitals[u];
            if (capital == Cut)
                return HomeCallHash(call);
            hash = (hash ^ capital) * 16777619u;
        } else if (c.isSpace()) {
            return HomeCallHash(call);
        } else {
            hash = HashStep(hash, c);
        }
    }
    return hash;
}

// Sorts keys whose low halves rise already, as std::sort() would: a stable sort by the high
// halves, 16 bits at a time.
void SortByHighHalf(std::vector<std::uint64_t>& keys)
{
    std::vector<std::uint64_t> sorted(keys.size());
    std::vector<std::uint32_t> start(65537);
    for (const int shift : {32, 48}) {
        std::fill(start.begin(), start.end(), 0);
        for (const std::uint64_t key : keys)
            ++start[(key >> shift & 0xffff) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (const std::uint64_t key : keys)
            sorted[start[key >> shift & 0xffff]++] = key;
        keys.swap(sorted);
    }
}

bool Same(const std::optional<QString>& text, const QString& other)
{
    return text && text->trimmed().compare(other.trimmed(), Qt::CaseInsensitive) == 0;
}

bool InWindow(const CreditFacts& credit, double begin)
{
    return begin >= credit.WindowStart && begin <= credit.WindowEnd;
}

const QDate Epoch(1899, 12, 30);

// The same day and time in another year: the QSO would match with the credit's year.
bool OtherYear(const CreditFacts& credit, double begin)
{
    const double day = std::floor(begin);
    const QDate date = Epoch.addDays(qint64(day));
    const int year = Epoch.addDays(qint64(std::floor(credit.Begin))).year();
    if (!date.isValid() || date.year() == year)
        return false;
    const QDate moved(year, date.month(), date.day());
    return moved.isValid() && InWindow(credit, double(Epoch.daysTo(moved)) + (begin - day));
}

// Off by whole hours, as a time zone would put it: the QSO would match an hour count away.
bool WholeHoursOff(const CreditFacts& credit, double begin)
{
    constexpr qint64 MaxZoneHours = 14; // the time zones lie within 14 h of UTC
    constexpr double HoursPerDay = 24;
    if (credit.Paper)
        return false;
    const qint64 hours = std::llround((begin - credit.Begin) * HoursPerDay);
    return hours != 0 && std::abs(hours) <= MaxZoneHours &&
           InWindow(credit, begin - double(hours) / HoursPerDay);
}

// 0 in the credit's time window, 1 for a time that looks like a slip of the year or the time
// zone, else 2.
int TimeRank(const CreditFacts& credit, const LogbookQso& qso)
{
    if (!qso.QsoBegin || std::isnan(*qso.QsoBegin))
        return 2;
    if (InWindow(credit, *qso.QsoBegin))
        return 0;
    return OtherYear(credit, *qso.QsoBegin) || WholeHoursOff(credit, *qso.QsoBegin) ? 1 : 2;
}

double Distance(const CreditFacts& credit, const LogbookQso& qso)
{
    if (!qso.QsoBegin || std::isnan(*qso.QsoBegin))
        return std::numeric_limits<double>::infinity();
    return std::abs(*qso.QsoBegin - credit.Begin);
}

} // namespace

NearestQsos::NearestQsos(const std::vector<LogbookQso>& qsos) : Qsos(qsos)
{
    const auto entity = [](const LogbookQso& qso) -> qint64 {
        if (!qso.Dxcc || *qso.Dxcc < 0 || *qso.Dxcc >= EntityLimit || !qso.QsoBegin ||
            std::isnan(*qso.QsoBegin))
            return -1;
        return *qso.Dxcc;
    };
    ByCall.reserve(qsos.size());
    EntityStart.assign(EntityLimit + 1, 0);
    // The rows with an entity, in order, so that the second pass need not look at every row.
    std::vector<std::pair<std::uint16_t, Timed>> entityRows;
    entityRows.reserve(qsos.size());
    for (std::size_t i = 0; i < qsos.size(); ++i) {
        const LogbookQso& qso = qsos[i];
        if (qso.Call)
            ByCall.push_back(std::uint64_t(CallHash(*qso.Call)) << 32 | i);
        if (const qint64 e = entity(qso); e >= 0) {
            ++EntityStart[std::size_t(e) + 1];
            entityRows.push_back({std::uint16_t(e), {*qso.QsoBegin, std::uint32_t(i)}});
        }
    }
    SortByHighHalf(ByCall); // the positions rise already
    std::partial_sum(EntityStart.begin(), EntityStart.end(), EntityStart.begin());
    EntityRows.resize(EntityStart.back());
    std::vector<std::uint32_t> next(EntityStart.begin(), EntityStart.end() - 1);
    for (const auto& [e, row] : entityRows)
        EntityRows[next[e]++] = row;
}

int NearestQsos::Agreement(const CreditFacts& credit, const LogbookQso& qso, int timeRank) const
{
    // A time that looks like a slip agrees as well as one in the window.
    return int(Same(qso.Call, credit.Call)) + int(Same(qso.Band, credit.Band)) +
           int(Same(qso.Mode, credit.Mode)) + int(timeRank < 2) +
           int(credit.Dxcc && qso.Dxcc == credit.Dxcc);
}

std::vector<std::size_t> NearestQsos::Find(const CreditFacts& credit, std::size_t count) const
{
    std::vector<std::size_t> found;
    const std::uint64_t hash = CallHash(credit.Call);
    const QStringView home = HomeCall(credit.Call);
    for (auto it = std::lower_bound(ByCall.begin(), ByCall.end(), hash << 32);
         it != ByCall.end() && *it >> 32 == hash; ++it) {
        const std::size_t position = std::size_t(*it & 0xffffffffu);
        if (HomeCall(*Qsos[position].Call).compare(home, Qt::CaseInsensitive) == 0)
            found.push_back(position);
    }
    if (credit.Dxcc && *credit.Dxcc >= 0 && *credit.Dxcc < EntityLimit) {
        const QString group = ModeGroup(credit.Mode);
        const std::size_t e = std::size_t(*credit.Dxcc);
        for (std::size_t r = EntityStart[e]; r < EntityStart[e + 1]; ++r) {
            const Timed& row = EntityRows[r];
            if (std::abs(row.Begin - credit.Begin) > 1.0)
                continue;
            const LogbookQso& qso = Qsos[row.Position];
            if (Same(qso.Band, credit.Band) && qso.Mode && ModeGroup(*qso.Mode) == group)
                found.push_back(row.Position);
        }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<std::tuple<int, int, double>> rank(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        const LogbookQso& qso = Qsos[found[i]];
        const int time = TimeRank(credit, qso);
        rank[i] = {-Agreement(credit, qso, time), time, Distance(credit, qso)};
    }
    std::vector<std::size_t> order(found.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return rank[a] < rank[b]; });
    std::vector<std::size_t> nearest;
    for (std::size_t i = 0; i < order.size() && i < count; ++i)
        nearest.push_back(found[order[i]]);
    return nearest;
}

QString NearestQsos::CommonStationCallsign() const
{
    // Equal texts read from the logbook mostly share their data: a run of the same text is
    // counted without hashing it.
    QHash<QString, qsizetype> counts;
    const QString* run = nullptr;
    qsizetype runLength = 0;
    const auto closeRun = [&] {
        if (run && !run->isEmpty())
            counts[*run] += runLength;
    };
    for (const LogbookQso& qso : Qsos) {
        const QString* text = qso.StationCallsign ? &*qso.StationCallsign : nullptr;
        if (text && run && (text->constData() == run->constData() || *text == *run)) {
            ++runLength;
            continue;
        }
        closeRun();
        run = text;
        runLength = 1;
    }
    closeRun();
    QString common;
    qsizetype most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most || (it.value() == most && it.key() < common)) {
            common = it.key();
            most = it.value();
        }
    return common.trimmed();
}
