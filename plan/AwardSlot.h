#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// One place on a DXCC award that a credit fills: the entity on an award (Mixed, Satellite), in a
// mode group (CW, Phone, Digital) or on a band (the band awards, and Challenge on its ten
// bands).
struct AwardSlot
{
    enum Kind
    {
        MixedSlot,     // DXCC-M
        ModeSlot,      // DXCC-CW, DXCC-PH, DXCC-RTTY
        BandSlot,      // DXCC-160 ... DXCC-2
        ChallengeSlot, // DXCC-CHAL
        SatelliteSlot  // DXCC-SAT
    };
    Kind SlotKind = MixedSlot;
    int AwardIndex = 0; // the award's place in AwardIds
    qint64 Entity = 0;  // DXCC entity number
    QString Band;       // the band in upper case ("20M"); empty unless BandSlot or ChallengeSlot
    QString ModeGroup;  // "CW", "Phone" or "Digital"; empty unless ModeSlot

    QString Award() const; // "DXCC-M", ...
    // The band's place among the award bands, longest wave first; past them without a band.
    int BandRank() const;
    // Award, then entity, band (longest wave first) and mode group, as one number: equal for
    // equal slots, different otherwise.
    quint64 Order() const;
};

// The award's mode group of a mode: CW; Phone for voice and, as ARRL counts them for the Phone
// award, the image modes (SSTV, FAX, ATV); Digital for every data mode, which ARRL counts as
// RTTY. Empty for a mode of no group. Case and trailing blanks are ignored.
QString AwardModeGroup(const QString& mode);

// The slots a QSO or credit of that entity, band and mode falls in; satellite: a satellite QSO.
std::vector<AwardSlot> SlotsOf(qint64 entity, const QString& band, const QString& mode,
                               bool satellite);
