#pragma once

#include "progress/ProgressMatrix.h"

#include "plan/SlotCache.h"

#include <QHash>
#include <QString>

#include <unordered_map>

struct LogbookQso;
struct TQsl;

// Puts the credits and QSOs into a progress matrix, each into the cells of its slots (the
// plan's slots: mode groups, image modes in Phone, Satellite from Propagation), the best state
// of a cell winning.
class ProgressMatrixBuilder
{
public:
    // Room for that many credits and QSOs.
    void Reserve(std::size_t entries);
    // A credit of that line of the credit file (the header is line 1), of entity; matched: the QSO it matches, if one (it tells a
    // satellite QSO: the credit file carries no propagation).
    void AddCredit(qsizetype line, qint64 entity, const TQsl& credit, const LogbookQso* matched);
    // A QSO of entity; credited: the state of the credit that matches it, Empty when none does.
    void AddQso(const LogbookQso& qso, qint64 entity, CellState credited);
    void CountQsoWithoutEntity() { ++matrix.qsosWithoutEntity; }
    void CountCreditWithoutEntity() { ++matrix.creditsWithoutEntity; }

    // The rows in entity order, named from ADIF's list.
    ProgressMatrix Finish();

private:
    ColumnMask Columns(const QString& band, const QString& mode, bool satellite);
    void Add(ProgressEntry entry, qint64 entity, CellState cellState);

    // The columns of a band, mode and satellite flag, worked out once for each.
    struct ColumnsKey
    {
        QString Band, Mode;
        bool Satellite = false;
        bool operator==(const ColumnsKey& other) const = default;
    };
    friend size_t qHash(const ColumnsKey& key, size_t seed)
    {
        return qHashMulti(seed, key.Band, key.Mode, key.Satellite);
    }

    ProgressMatrix matrix;
    std::unordered_map<qint64, std::size_t> rowOf;
    SlotCache slotCache;
    QHash<ColumnsKey, ColumnMask> columnsOf;
};
