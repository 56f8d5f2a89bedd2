#pragma once

#include "progress/CellState.h"
#include "progress/ProgressColumns.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

using ProgressCells = std::array<CellState, ProgressColumns::Count>;
// The columns a credit or QSO falls in, one bit a column.
using ColumnMask = quint32;

// One entity of the matrix.
struct ProgressRow
{
    qint64 Entity = 0;
    QString Name;         // ADIF's; empty for a code ADIF's list lacks
    bool Deleted = false; // a deleted entity, counted apart
    ProgressCells Cells{};
};

// A credit of the credit file or a QSO of the logbook, as a cell of the matrix lists it.
struct ProgressEntry
{
    enum Source
    {
        Credit, // a line of the credit file
        Qso     // a QSO of the logbook
    };
    Source From = Qso;
    // Credited for a credit (and for a QSO a credit matches), Confirmed or Worked for a QSO.
    CellState State = CellState::Worked;
    qint64 Number = 0; // the QSO's QSO_Number, or for a credit that of the QSO it matches (0:
                       // none); the credit's line in the credit file is Line
    qsizetype Line = 0;
    QString Call, Band, Mode;
    std::optional<double> Begin; // days since 1899-12-30
    bool Satellite = false;
    ColumnMask Columns = 0;
    std::size_t Row = 0; // its entity's place in Rows()
};

// The totals of one column over the current or the deleted entities.
struct ColumnTotals
{
    std::array<int, ProgressColumns::Count> Credited{};
    std::array<int, ProgressColumns::Count> CreditedOrConfirmed{};
    std::array<int, ProgressColumns::Count> Worked{}; // any state but Empty
};

struct ProgressTotals
{
    int CurrentEntities = 0, DeletedEntities = 0;
    ColumnTotals Current, Deleted;
    int Challenge = 0;      // credited band slots 160 m to 6 m of the current entities
    int ChallengeToAdd = 0; // what the confirmed QSOs would add to it
};

// The DXCC progress matrix: one row per entity that a QSO of the logbook or a credit of the
// credit file names, ascending by entity, and the credits and QSOs behind each cell.
class ProgressMatrix
{
public:
    const std::vector<ProgressRow>& Rows() const { return rows; }
    ProgressTotals Totals() const;
    // The credits and QSOs of that cell: the credits first, then the QSOs, best first, in the
    // order of the logbook within a state.
    std::vector<const ProgressEntry*> EntriesOf(std::size_t row, int column) const;

    int QsosWithoutEntity() const { return qsosWithoutEntity; }
    int CreditsWithoutEntity() const { return creditsWithoutEntity; }

private:
    friend class ProgressMatrixBuilder;

    std::vector<ProgressRow> rows;
    std::vector<ProgressEntry> entries;    // as added
    std::vector<quint32> byRow;            // places in entries, by row, then as added
    std::vector<std::size_t> firstEntryOf; // per row its first place in byRow, and the end
    int qsosWithoutEntity = 0;
    int creditsWithoutEntity = 0;
};
