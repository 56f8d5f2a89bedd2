#pragma once

#include "plan/AwardSlot.h"

#include <QString>

// The columns of the progress matrix: the awards of one slot per entity, in the order of the
// award list (Challenge is counted from the band columns, not shown as a column of its own).
namespace ProgressColumns {

enum Column
{
    Mixed,
    Cw,
    Phone,
    Digital,
    FirstBand, // 160 m; the band awards' bands follow, longest wave first, to 2 m
    LastBand = FirstBand + 10,
    Satellite,
    Count
};

// The column's name in the CSV header: "Mixed", "CW", "Phone", "Digital", "160M" ... "2M",
// "SAT".
QString CsvName(int column);
// Its caption in the window and on the page: "Mixed", ..., "160", ..., "2", "Sat".
QString Caption(int column);
// Its caption for a screen reader: "160 m band", "Satellite".
QString AccessibleName(int column);
// The column of a slot; -1 for a Challenge slot.
int Of(const AwardSlot& slot);
// The band columns that Challenge counts: 160 m to 6 m.
bool CountsForChallenge(int column);

} // namespace ProgressColumns
