/*
 * Indexes the credits once so that Find ranks candidates for a logbook QSO without scanning every
 * credit. The constructor stores each credit's normalized home call, band and mode group. It also
 * lists indexes by call and by slot (DXCC, band, group). Find gathers the same-call and same-slot
 * credits, tags each with a kind and a time distance, and keeps the lowest few.
 */
#include "reconcile/NearestCredits.h"

#include "reconcile/HomeCall.h"
#include "reconcile/ModeGroup.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

NearestCredits::NearestCredits(std::vector<MatchedCredit> all) : credits(std::move(all))
{
    callKey.reserve(credits.size());
    bandKey.reserve(credits.size());
    groupKey.reserve(credits.size());
    for (std::size_t i = 0; i < credits.size(); ++i) {
        const CreditFacts& facts = credits[i].Facts;
        // Find normalizes the QSO's call, band and mode the same way, so the keys must match its
        // trimming and upper-casing exactly.
        callKey.push_back(HomeCall(facts.Call.trimmed()).toString().toUpper());
        bandKey.push_back(facts.Band.trimmed().toUpper());
        groupKey.push_back(ModeGroup(facts.Mode.trimmed()));
        byCall[callKey.back()].push_back(i);
        // A credit without a DXCC enters no slot, so only its call can find it.
        if (facts.Dxcc)
            bySlot[SlotKey(facts.Dxcc, bandKey.back(), groupKey.back())].push_back(i);
    }
}

QString NearestCredits::SlotKey(std::optional<qint64> dxcc, const QString& band,
                                const QString& group)
{
    // The -1 for a missing DXCC is never reached from the constructor, and Find only calls this
    // when the QSO has a DXCC.
    return QString::number(dxcc.value_or(-1)) + u'|' + band + u'|' + group;
}

std::vector<std::size_t> NearestCredits::Find(const LogbookQso& qso, std::size_t count) const
{
    const QString call = qso.Call ? HomeCall(qso.Call->trimmed()).toString().toUpper() : QString();
    const QString band = qso.Band ? qso.Band->trimmed().toUpper() : QString();
    const QString group = qso.Mode ? ModeGroup(qso.Mode->trimmed()) : QString();
    // Without a begin time every distance becomes the largest double, so within one kind the
    // credit order decides.
    const double begin = qso.QsoBegin && !std::isnan(*qso.QsoBegin)
                             ? *qso.QsoBegin
                             : std::numeric_limits<double>::quiet_NaN();
    using Ranked = std::tuple<int, double, std::size_t>; // kind, time distance, index
    std::vector<Ranked> found;
    const auto add = [&](std::size_t i, int kind) {
        const double distance = std::isnan(begin) ? std::numeric_limits<double>::max()
                                                  : std::abs(credits[i].Facts.Begin - begin);
        found.emplace_back(kind, distance, i);
    };
    // Kind 0 is the same call with the same band and mode group; kind 1 is the same call with
    // anything else differing.
    if (!call.isEmpty())
        if (const auto it = byCall.constFind(call); it != byCall.cend())
            for (const std::size_t i : *it)
                add(i, bandKey[i] == band && groupKey[i] == group ? 0 : 1);
    if (qso.Dxcc && qso.Band && qso.Mode)
        if (const auto it = bySlot.constFind(SlotKey(qso.Dxcc, band, group)); it != bySlot.cend())
            for (const std::size_t i : *it)
                if (call.isEmpty() || callKey[i] != call) // the same call is in already
                    add(i, 2);
    const std::size_t shown = std::min(count, found.size());
    // Tuples sort by kind, then distance, then index; only the first `shown` entries are put in
    // order.
    std::partial_sort(found.begin(), found.begin() + std::ptrdiff_t(shown), found.end());
    std::vector<std::size_t> nearest;
    for (std::size_t k = 0; k < shown; ++k)
        nearest.push_back(std::get<2>(found[k]));
    return nearest;
}
