#include "reconcile/NearestCredits.h"

#include "reconcile/HomeCall.h"
#include "reconcile/ModeGroup.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

NearestCredits::NearestCredits(std::vector<MatchedCredit> all) : credits(std::move(all))
{
    for (std::size_t i = 0; i < credits.size(); ++i) {
        const CreditFacts& facts = credits[i].Facts;
        byCall[HomeCall(facts.Call).toString().toUpper()].push_back(i);
        if (facts.Dxcc)
            bySlot[SlotKey(facts.Dxcc, facts.Band, facts.Mode)].push_back(i);
    }
}

QString NearestCredits::SlotKey(std::optional<qint64> dxcc, const QString& band,
                                const QString& mode)
{
    return QString::number(dxcc.value_or(-1)) + u'|' + band.trimmed().toUpper() + u'|' +
           ModeGroup(mode.trimmed());
}

std::vector<std::size_t> NearestCredits::Find(const LogbookQso& qso, std::size_t count) const
{
    const QString call = qso.Call ? HomeCall(qso.Call->trimmed()).toString().toUpper() : QString();
    const QString band = qso.Band ? qso.Band->trimmed().toUpper() : QString();
    const QString group = qso.Mode ? ModeGroup(qso.Mode->trimmed()) : QString();
    std::vector<std::size_t> found;
    if (!call.isEmpty())
        found = byCall.value(call);
    if (qso.Dxcc && qso.Band && qso.Mode)
        for (const std::size_t i : bySlot.value(SlotKey(qso.Dxcc, band, *qso.Mode)))
            if (std::find(found.begin(), found.end(), i) == found.end())
                found.push_back(i);

    const double begin = qso.QsoBegin && !std::isnan(*qso.QsoBegin)
                             ? *qso.QsoBegin
                             : std::numeric_limits<double>::quiet_NaN();
    const auto rank = [&](std::size_t i) {
        const CreditFacts& facts = credits[i].Facts;
        const bool sameCall = !call.isEmpty() && HomeCall(facts.Call).compare(call, Qt::CaseInsensitive) == 0;
        const bool sameSlot = facts.Band.trimmed().toUpper() == band && ModeGroup(facts.Mode) == group;
        const int kind = sameCall && sameSlot ? 0 : sameCall ? 1 : 2;
        const double distance = std::isnan(begin) ? std::numeric_limits<double>::max()
                                                  : std::abs(facts.Begin - begin);
        return std::make_tuple(kind, distance, i);
    };
    std::sort(found.begin(), found.end(),
              [&](std::size_t a, std::size_t b) { return rank(a) < rank(b); });
    if (found.size() > count)
        found.resize(count);
    return found;
}
