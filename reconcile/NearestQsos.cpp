#include "reconcile/NearestQsos.h"

#include "reconcile/HomeCall.h"
#include "reconcile/ModeGroup.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

std::uint32_t CallHash(QStringView call)
{
    std::uint32_t hash = 2166136261u;
    for (const QChar c : HomeCall(call))
        hash = (hash ^ c.toUpper().unicode()) * 16777619u;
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
    ByCall.reserve(qsos.size());
    for (std::size_t i = 0; i < qsos.size(); ++i) {
        const LogbookQso& qso = qsos[i];
        if (qso.Call)
            ByCall.emplace_back(CallHash(*qso.Call), std::uint32_t(i));
        if (qso.Dxcc && qso.QsoBegin && !std::isnan(*qso.QsoBegin))
            ByEntity.push_back(std::uint32_t(i));
    }
    std::sort(ByCall.begin(), ByCall.end());
    const auto key = [&](std::uint32_t i) { return std::pair(*qsos[i].Dxcc, *qsos[i].QsoBegin); };
    std::sort(ByEntity.begin(), ByEntity.end(),
              [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
    EntityKeys.reserve(ByEntity.size());
    for (const std::uint32_t i : ByEntity)
        EntityKeys.push_back(key(i));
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
    const std::uint32_t hash = CallHash(credit.Call);
    const QStringView home = HomeCall(credit.Call);
    const auto calls =
        std::equal_range(ByCall.begin(), ByCall.end(), std::pair(hash, 0u),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto it = calls.first; it != calls.second; ++it)
        if (HomeCall(*Qsos[it->second].Call).compare(home, Qt::CaseInsensitive) == 0)
            found.push_back(it->second);
    if (credit.Dxcc) {
        const QString group = ModeGroup(credit.Mode);
        const auto from = std::lower_bound(EntityKeys.begin(), EntityKeys.end(),
                                           std::pair(*credit.Dxcc, credit.Begin - 1.0));
        const auto to = std::upper_bound(EntityKeys.begin(), EntityKeys.end(),
                                         std::pair(*credit.Dxcc, credit.Begin + 1.0));
        for (auto it = from; it != to; ++it) {
            const LogbookQso& qso = Qsos[ByEntity[std::size_t(it - EntityKeys.begin())]];
            if (Same(qso.Band, credit.Band) && qso.Mode && ModeGroup(*qso.Mode) == group)
                found.push_back(ByEntity[std::size_t(it - EntityKeys.begin())]);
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
    QHash<QString, int> counts;
    for (const LogbookQso& qso : Qsos)
        if (qso.StationCallsign && !qso.StationCallsign->isEmpty())
            ++counts[*qso.StationCallsign]; // the texts are shared: no copy per row
    QString common;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most || (it.value() == most && it.key() < common)) {
            common = it.key();
            most = it.value();
        }
    return common.trimmed();
}
