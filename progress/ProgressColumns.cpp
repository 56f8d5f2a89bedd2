/*
 * Maps the matrix's column numbers to names and award slots to column numbers. Every band column
 * indexes one list of band names from FirstBand, and the CSV name, the caption and the screen
 * reader's name are all derived from it.
 */
#include "progress/ProgressColumns.h"

#include <QStringList>

namespace ProgressColumns {

namespace {

// The band of a band column, as the slot names it.
QString BandOf(int column)
{
    static const QStringList bands = {
        QStringLiteral("160M"), QStringLiteral("80M"), QStringLiteral("40M"), QStringLiteral("30M"),
        QStringLiteral("20M"),  QStringLiteral("17M"), QStringLiteral("15M"), QStringLiteral("12M"),
        QStringLiteral("10M"),  QStringLiteral("6M"),  QStringLiteral("2M")};
    // value() gives an empty string for an index outside the eleven bands, so a column that is no
    // band gets no name here.
    return bands.value(column - FirstBand);
}

// The 2 m column, which Challenge leaves out.
constexpr int TwoMetres = LastBand;

} // namespace

QString CsvName(int column)
{
    switch (column) {
    case Mixed:
        return QStringLiteral("Mixed");
    case Cw:
        return QStringLiteral("CW");
    case Phone:
        return QStringLiteral("Phone");
    case Digital:
        return QStringLiteral("Digital");
    case Satellite:
        return QStringLiteral("SAT");
    default:
        return BandOf(column);
    }
}

QString Caption(int column)
{
    if (column == Satellite)
        return QStringLiteral("Sat");
    if (column >= FirstBand && column <= LastBand)
        return BandOf(column).chopped(1);
    return CsvName(column);
}

QString AccessibleName(int column)
{
    if (column == Satellite)
        return QStringLiteral("Satellite");
    if (column >= FirstBand && column <= LastBand)
        return Caption(column) + QStringLiteral(" m band");
    return CsvName(column);
}

int Of(const AwardSlot& slot)
{
    switch (slot.SlotKind) {
    case AwardSlot::MixedSlot:
        return Mixed;
    case AwardSlot::ModeSlot:
        // Any mode group other than CW and Phone goes to the Digital column.
        return slot.ModeGroup == u"CW" ? Cw : slot.ModeGroup == u"Phone" ? Phone : Digital;
    case AwardSlot::BandSlot:
        // The rank is an offset from the 160 m column, which is FirstBand.
        return FirstBand + slot.BandRank();
    case AwardSlot::SatelliteSlot:
        return Satellite;
    case AwardSlot::ChallengeSlot:
        break;
    }
    return -1;
}

bool CountsForChallenge(int column)
{
    // Strictly below TwoMetres: FirstBand up to FirstBand + 9, the ten bands from 160 m to 6 m.
    return column >= FirstBand && column < TwoMetres;
}

} // namespace ProgressColumns
