#pragma once

#include "plan/AwardSlot.h"

#include <QString>
#include <QtGlobal>

#include <vector>

// A confirmed QSO of the logbook that no credit matches, as the plan shows it.
struct PlanQso
{
    qint64 Number = 0;               // QSO_Number; 0 when the logbook has none
    QString Call, Begin, Band, Mode; // Begin as "yyyy-MM-dd HH:mm:ss", empty when NULL
    bool Lotw = false;               // confirmed through LoTW; else by a card
    QString EntityName;              // its Country, else its entity's name in ADIF's list
    QString ConfirmedBy() const { return Lotw ? QStringLiteral("LoTW") : QStringLiteral("card"); }
};

// One slot no credit fills, with the QSO to submit for it and the others that would fill it too.
struct PlanSuggestion
{
    static constexpr std::size_t AlternativesShown = 3;

    AwardSlot Slot;
    QString EntityName; // the chosen QSO's (see PlanQso)
    PlanQso Chosen;
    std::vector<qint64> Alternatives; // QSO numbers of the next best, at most AlternativesShown
    int OtherQsos = 0;                // every other QSO that would fill the slot
};
