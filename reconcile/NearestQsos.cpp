#include "reconcile/NearestQsos.h"

#include "reconcile/HomeCall.h"
#include "reconcile/ModeGroup.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

constexpr std::uint32_t HashStart = 2166136261u;

std::uint32_t HashStep(std::uint32_t hash, QChar c)
{
    char16_t u = c.unicode();
    u = u >= u'a' && u <= u'z' ? char16_t(u - 32) : u < 128 ? u : c.toUpper().unicode();
    return (hash ^ u) * 16777619u;
}

std::uint32_t CallHash(QStringView call)
{
    // Most calls have neither a slash nor blanks: one pass over them.
    std::uint32_t hash = HashStart;
    for (const QChar c : call) {
        if (c == u'/' || c.isSpace()) {
            hash = HashStart;
            for (const QChar h : HomeCall(call))
                hash = HashStep(hash, h);
            return hash;
        }
        hash = HashStep(hash, c);
    }
    return hash;
}

bool Same(const std::optional<QString>& text, const QString& other)
{
    return text && text->trimmed().compare(other.trimmed(), Qt::CaseInsensitive) == 0;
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
    for (std::size_t i = 0; i < qsos.size(); ++i) {
        const LogbookQso& qso = qsos[i];
        if (qso.Call)
            ByCall.push_back(std::uint64_t(CallHash(*qso.Call)) << 32 | i);
        if (const qint64 e = entity(qso); e >= 0)
            ++EntityStart[std::size_t(e) + 1];
    }
    std::sort(ByCall.begin(), ByCall.end());
    std::partial_sum(EntityStart.begin(), EntityStart.end(), EntityStart.begin());
    EntityRows.resize(EntityStart.back());
    std::vector<std::uint32_t> next(EntityStart.begin(), EntityStart.end() - 1);
    for (std::size_t i = 0; i < qsos.size(); ++i)
        if (const qint64 e = entity(qsos[i]); e >= 0)
            EntityRows[next[std::size_t(e)]++] = {*qsos[i].QsoBegin, std::uint32_t(i)};
}

int NearestQsos::Agreement(const CreditFacts& credit, const LogbookQso& qso) const
{
    const bool inTime =
        qso.QsoBegin && *qso.QsoBegin >= credit.WindowStart && *qso.QsoBegin <= credit.WindowEnd;
    return int(Same(qso.Call, credit.Call)) + int(Same(qso.Band, credit.Band)) +
           int(Same(qso.Mode, credit.Mode)) + int(inTime) +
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
    std::vector<std::pair<int, double>> rank(found.size());
    for (std::size_t i = 0; i < found.size(); ++i)
        rank[i] = {-Agreement(credit, Qsos[found[i]]), Distance(credit, Qsos[found[i]])};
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
