#pragma once

#include "logbook/LogbookQso.h"
#include "reconcile/CreditFacts.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

// A credit of the file with the QSO it matched, if one.
struct MatchedCredit
{
    CreditFacts Facts;
    std::optional<qint64> QsoNumber; // the matched QSO's number; nullopt: none, or it has none
    bool Matched = false;
};

// The credits nearest to a QSO of the logbook, for a QSO marked as credited that no credit
// matches: those of the same home call (see HomeCall), and those of the same DXCC entity, band
// and mode group (the same slot); the same call on the same band and mode group first, then the
// same call, then the same slot, each by time distance.
class NearestCredits
{
public:
    explicit NearestCredits(std::vector<MatchedCredit> credits);

    // Indexes into Credits(), nearest first, at most `count`.
    std::vector<std::size_t> Find(const LogbookQso& qso, std::size_t count) const;
    const std::vector<MatchedCredit>& Credits() const { return credits; }

private:
    static QString SlotKey(std::optional<qint64> dxcc, const QString& band, const QString& group);

    std::vector<MatchedCredit> credits;
    // Per credit, made once: its home call and band in upper case, and its mode group.
    std::vector<QString> callKey, bandKey, groupKey;
    QHash<QString, std::vector<std::size_t>> byCall, bySlot;
};
