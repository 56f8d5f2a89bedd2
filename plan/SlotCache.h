#pragma once

#include "plan/AwardSlot.h"

#include <QHash>
#include <QString>

#include <utility>
#include <vector>

// SlotsOf for many QSOs and credits: the slots of each band, mode and satellite flag are worked
// out once (a logbook holds a handful of bands and modes), for entity 0; KeyWith() gives a
// slot's Order() for another entity, With() the slot.
class SlotCache
{
public:
    // The slots with their Order().
    using Slots = std::vector<std::pair<AwardSlot, quint64>>;

    const Slots& Find(const QString& band, const QString& mode, bool satellite);

    static quint64 KeyWith(quint64 order, qint64 entity);
    static AwardSlot With(AwardSlot slot, qint64 entity);

private:
    QHash<QString, Slots> known; // by band, mode and flag
};
