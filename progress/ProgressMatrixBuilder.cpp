/*
 * Collects credits and QSOs one at a time. Each one creates its entity's row on first sight, with
 * rows in the order they first appear, and raises the cells of its columns to the better state.
 * Finish must come last. It sorts the rows by entity, names them from ADIF's list, moves each
 * entry's Row to its new place, and groups the entries by row into byRow and firstEntryOf. Then it
 * moves the matrix out.
 */
#include "progress/ProgressMatrixBuilder.h"

#include "adif/CodePage.h"
#include "adif/DxccEntities.h"
#include "adif/TQsl.h"
#include "logbook/LogbookQso.h"
#include "plan/PlanQsoFacts.h"

#include <algorithm>
#include <numeric>

void ProgressMatrixBuilder::Reserve(std::size_t entries)
{
    matrix.entries.reserve(entries);
}

ColumnMask ProgressMatrixBuilder::Columns(const QString& band, const QString& mode, bool satellite)
{
    const ColumnsKey key{band, mode, satellite};
    // Many QSOs share a band, mode and satellite flag, so each combination's mask is worked out
    // once and then looked up.
    if (const auto known = columnsOf.constFind(key); known != columnsOf.cend())
        return *known;
    ColumnMask mask = 0;
    for (const auto& [slot, order] : slotCache.Find(band, mode, satellite))
        if (const int column = ProgressColumns::Of(slot); column >= 0)
            mask |= ColumnMask(1) << column;
    columnsOf.insert(key, mask);
    return mask;
}

void ProgressMatrixBuilder::Add(ProgressEntry entry, qint64 entity, CellState cellState)
{
    // A new entity gets the next row index, rows.size(), as its row.
    auto [at, made] = rowOf.try_emplace(entity, matrix.rows.size());
    if (made)
        matrix.rows.push_back(ProgressRow{entity, {}, false, {}});
    entry.Row = at->second;
    ProgressCells& cells = matrix.rows[at->second].Cells;
    for (int column = 0; column < ProgressColumns::Count; ++column)
        if (entry.Columns & ColumnMask(1) << column)
            cells[std::size_t(column)] = CellStates::Better(cells[std::size_t(column)], cellState);
    matrix.entries.push_back(std::move(entry));
}

void ProgressMatrixBuilder::AddCredit(qsizetype line, qint64 entity, const TQsl& credit,
                                      const LogbookQso* matched)
{
    ProgressEntry entry;
    entry.From = ProgressEntry::Credit;
    entry.State = credit.PaperQsl ? CellState::CardCredit : CellState::LotwCredit;
    entry.Line = line;
    // 0 when no QSO matches or the matched QSO has no number.
    entry.Number = matched ? matched->Number.value_or(0) : 0;
    entry.Call = FromAnsi(credit.Callsign);
    entry.Band = FromAnsi(credit.Band);
    entry.Mode = FromAnsi(credit.Mode);
    entry.Begin = credit.QsoDateTime;
    // The satellite flag can only come from the matched QSO; an unmatched credit never falls in
    // Satellite.
    entry.Satellite = matched && PlanQsoFacts::IsSatellite(*matched);
    entry.Columns = Columns(entry.Band, entry.Mode, entry.Satellite);
    // The state is copied because entry is moved into Add.
    const CellState state = entry.State;
    Add(std::move(entry), entity, state);
}

void ProgressMatrixBuilder::AddQso(const LogbookQso& qso, qint64 entity, CellState credited)
{
    ProgressEntry entry;
    entry.From = ProgressEntry::Qso;
    const bool confirmed = PlanQsoFacts::IsConfirmed(qso);
    // A QSO a credit matches is listed as credited, but the credit fills the cells (under the
    // credit's entity); on its own it counts as worked.
    entry.State = credited != CellState::Empty ? credited
                  : confirmed                  ? CellState::Confirmed
                                               : CellState::Worked;
    entry.Number = qso.Number.value_or(0);
    entry.Call = qso.Call.value_or(QString());
    entry.Band = qso.Band.value_or(QString());
    entry.Mode = qso.Mode.value_or(QString());
    entry.Begin = qso.QsoBegin;
    entry.Satellite = PlanQsoFacts::IsSatellite(qso);
    entry.Columns = Columns(entry.Band, entry.Mode, entry.Satellite);
    // The QSO's cells get Confirmed only when no credit matches it, and Worked otherwise. Example:
    // a QSO matched by a LoTW credit is listed as LotwCredit, but it raises its own cells only to
    // Worked.
    const CellState cellState =
        credited == CellState::Empty && confirmed ? CellState::Confirmed : CellState::Worked;
    Add(std::move(entry), entity, cellState);
}

ProgressMatrix ProgressMatrixBuilder::Finish()
{
    std::vector<ProgressRow>& rows = matrix.rows;
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // rowOf gives each entity one row, so the keys are unique and an unstable sort orders the rows
    // the same way every time.
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return rows[a].Entity < rows[b].Entity; });
    std::vector<std::size_t> placeOf(rows.size());
    std::vector<ProgressRow> sorted;
    sorted.reserve(rows.size());
    for (std::size_t place = 0; place < order.size(); ++place) {
        // placeOf maps a row's old index, which the entries still hold, to its sorted place.
        placeOf[order[place]] = place;
        ProgressRow& row = sorted.emplace_back(std::move(rows[order[place]]));
        // Entities missing from ADIF's list keep an empty name and stay counted as current.
        if (const DxccEntity* entity = DxccEntities::Adif().Find(row.Entity)) {
            row.Name = entity->Name;
            row.Deleted = entity->Deleted;
        }
    }
    rows = std::move(sorted);

    // The entries grouped by row (a counting sort keeps their order within a row).
    std::vector<std::size_t>& first = matrix.firstEntryOf;
    // A counting sort: each row's count goes one slot ahead of it, and partial_sum turns the
    // counts into start offsets. Example: counts 2, 0, 3 for three rows give first = 0, 2, 2, 5.
    first.assign(rows.size() + 1, 0);
    for (ProgressEntry& entry : matrix.entries) {
        entry.Row = placeOf[entry.Row];
        ++first[entry.Row + 1];
    }
    std::partial_sum(first.begin(), first.end(), first.begin());
    // next starts as a copy of each row's start. Filling byRow in entries order keeps the order of
    // adding within each row.
    std::vector<std::size_t> next(first.begin(), first.end() - 1);
    matrix.byRow.resize(matrix.entries.size());
    for (std::size_t at = 0; at < matrix.entries.size(); ++at)
        matrix.byRow[next[matrix.entries[at].Row]++] = quint32(at);
    // rowOf's indices refer to the unsorted rows, so they no longer hold.
    rowOf.clear();
    return std::move(matrix);
}
