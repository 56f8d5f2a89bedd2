/*
 * Finds the DXCC award slots that a QSO's entity, band, mode and satellite flag fill, and gives
 * each slot a single sortable number. SlotsOf always adds the Mixed slot. It adds a mode slot when
 * AwardModeGroup finds a group, and a band slot for a listed band, plus a Challenge slot unless
 * the band is 2M. It adds a Satellite slot when the flag is set. The award indexes below must
 * match the order of AwardIds, and the band list must match the order of the band awards.
 */
#include "plan/AwardSlot.h"

#include "lotw/AwardIds.h"
#include "reconcile/ModeGroup.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace {

constexpr int MixedAward = 0;
constexpr int CwAward = 1;
constexpr int PhoneAward = 2;
constexpr int DigitalAward = 3;
constexpr int FirstBandAward = 4; // DXCC-160; the band awards follow in AwardIds' order
constexpr int ChallengeAward = 15;
constexpr int SatelliteAward = 16;

// The bands of the band awards, in the order of their awards in AwardIds.
const QStringList& AwardBands()
{
    static const QStringList bands = {
        QStringLiteral("160M"), QStringLiteral("80M"), QStringLiteral("40M"), QStringLiteral("30M"),
        QStringLiteral("20M"),  QStringLiteral("17M"), QStringLiteral("15M"), QStringLiteral("12M"),
        QStringLiteral("10M"),  QStringLiteral("6M"),  QStringLiteral("2M")};
    return bands;
}

// Challenge counts the entity on every band award's band but 2 m.
constexpr qsizetype ChallengeBands = 10;

} // namespace

QString AwardSlot::Award() const
{
    return QString::fromLatin1(AwardIds.at(size_t(AwardIndex)));
}

int AwardSlot::BandRank() const
{
    // A band not in the list ranks 11, one past 2M's 10, so slots without a band sort after every
    // band slot. 11 still fits in four bits.
    const qsizetype at = AwardBands().indexOf(Band);
    return at < 0 ? int(AwardBands().size()) : int(at);
}

quint64 AwardSlot::Order() const
{
    // Award (5 bits), the entity's 32 low bits, band (4 bits), mode group (2 bits).
    const quint64 group = ModeGroup.isEmpty()     ? 0
                          : ModeGroup == u"CW"    ? 1
                          : ModeGroup == u"Phone" ? 2
                                                  : 3;
    // Group uses bits 0 and 1, band rank bits 2 to 5, the entity bits 6 to 37, and the award bits
    // 38 and up. For example, DXCC-160 (award 4) for entity 291 on 160M with no group is 4 << 38 |
    // 291 << 6.
    return quint64(AwardIndex) << 38 | quint64(quint32(Entity)) << 6 | quint64(BandRank()) << 2 |
           group;
}

// ModeGroup's group names are mapped to the award names; any other group, or none, gives an empty
// text, and SlotsOf then adds no mode slot.
QString AwardModeGroup(const QString& mode)
{
    const QString group = ModeGroup(mode);
    if (group == u"CW")
        return QStringLiteral("CW");
    if (group == u"phone" || group == u"image")
        return QStringLiteral("Phone");
    if (group == u"data")
        return QStringLiteral("Digital");
    return {};
}

std::vector<AwardSlot> SlotsOf(qint64 entity, const QString& band, const QString& mode,
                               bool satellite)
{
    std::vector<AwardSlot> found;
    const auto add = [&](AwardSlot::Kind kind, int award, const QString& slotBand,
                         const QString& group) {
        AwardSlot slot;
        slot.SlotKind = kind;
        slot.AwardIndex = award;
        slot.Entity = entity;
        slot.Band = slotBand;
        slot.ModeGroup = group;
        found.push_back(slot);
    };
    add(AwardSlot::MixedSlot, MixedAward, {}, {});
    const QString group = AwardModeGroup(mode);
    if (!group.isEmpty())
        add(AwardSlot::ModeSlot,
            group == u"CW"      ? CwAward
            : group == u"Phone" ? PhoneAward
                                : DigitalAward,
            {}, group);
    // Trimmed and upper-cased, so " 20m" finds "20M" at index 4, which gives award 8 and a
    // Challenge slot.
    const QString upperBand = band.trimmed().toUpper();
    const qsizetype at = AwardBands().indexOf(upperBand);
    if (at >= 0) {
        add(AwardSlot::BandSlot, FirstBandAward + int(at), upperBand, {});
        // Only 2M, at index 10, fails this test, so every other band award's band also counts for
        // Challenge.
        if (at < ChallengeBands)
            add(AwardSlot::ChallengeSlot, ChallengeAward, upperBand, {});
    }
    if (satellite)
        add(AwardSlot::SatelliteSlot, SatelliteAward, {}, {});
    return found;
}
