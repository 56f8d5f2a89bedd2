/*
 * Memoises SlotsOf per band, mode and satellite flag for entity 0. Callers then add the entity
 * into each cached Order() with KeyWith, or into the slot with With.
 */
#include "plan/SlotCache.h"

namespace {

constexpr int EntityShift = 6; // where AwardSlot::Order() keeps the entity

} // namespace

const SlotCache::Slots& SlotCache::Find(const QString& band, const QString& mode, bool satellite)
{
    // The key is band, a tab, mode and 'S' or '-', for example "40M\tCWS"; the tab keeps band and
    // mode apart.
    QString key;
    key.reserve(band.size() + mode.size() + 2);
    key += band;
    key += u'\t';
    key += mode;
    key += satellite ? u'S' : u'-';
    auto at = known.find(key);
    if (at == known.end()) {
        Slots made;
        // Built for entity 0 so that one list serves every entity.
        for (const AwardSlot& slot : SlotsOf(0, band, mode, satellite))
            made.emplace_back(slot, slot.Order());
        at = known.insert(key, made);
    }
    return *at;
}

quint64 SlotCache::KeyWith(quint64 order, qint64 entity)
{
    // ORs the entity, cut to 32 bits, in above bit 6; order 5 and entity 230 give 5 | 14720 =
    // 14725.
    return order | quint64(quint32(entity)) << EntityShift;
}

AwardSlot SlotCache::With(AwardSlot slot, qint64 entity)
{
    slot.Entity = entity;
    return slot;
}
