/*
 * Reads a built matrix: it sums the cell states of its rows into per-column totals, and lists the
 * entries behind one cell using the grouping by row that the builder's Finish set up.
 */
#include "progress/ProgressMatrix.h"

#include <algorithm>

ProgressTotals ProgressMatrix::Totals() const
{
    ProgressTotals totals;
    for (const ProgressRow& row : rows) {
        // Each row adds to the current sums or to the deleted sums, never to both.
        ColumnTotals& sum = row.Deleted ? totals.Deleted : totals.Current;
        ++(row.Deleted ? totals.DeletedEntities : totals.CurrentEntities);
        for (int column = 0; column < ProgressColumns::Count; ++column) {
            const CellState state = row.Cells[std::size_t(column)];
            const std::size_t at = std::size_t(column);
            sum.Credited[at] += CellStates::IsCredited(state);
            // This relies on the order of CellState: Confirmed and every state declared after it
            // count as credited or confirmed.
            sum.CreditedOrConfirmed[at] += state >= CellState::Confirmed;
            sum.Worked[at] += state != CellState::Empty;
            // Challenge counts the current entities only.
            if (!row.Deleted && ProgressColumns::CountsForChallenge(column)) {
                totals.Challenge += CellStates::IsCredited(state);
                totals.ChallengeToAdd += state == CellState::Confirmed;
            }
        }
    }
    return totals;
}

std::vector<const ProgressEntry*> ProgressMatrix::EntriesOf(std::size_t row, int column) const
{
    std::vector<const ProgressEntry*> found;
    // firstEntryOf has one element per row plus the end, so a row past the last one, or a matrix
    // not yet finished (empty vector), gives an empty list.
    if (row + 1 >= firstEntryOf.size() || column < 0 || column >= ProgressColumns::Count)
        return found;
    const ColumnMask bit = ColumnMask(1) << column;
    // Only this row's slice of byRow is scanned, and only entries with this column's bit in their
    // mask are kept.
    for (std::size_t i = firstEntryOf[row]; i < firstEntryOf[row + 1]; ++i)
        if (const ProgressEntry& entry = entries[byRow[i]]; entry.Columns & bit)
            found.push_back(&entry);
    // Credits come before QSOs, and a higher state comes before a lower one. stable_sort keeps
    // equal entries in byRow's order, which is the order they were added.
    std::stable_sort(found.begin(), found.end(),
                     [](const ProgressEntry* a, const ProgressEntry* b) {
                         if (a->From != b->From)
                             return a->From == ProgressEntry::Credit;
                         return a->State > b->State;
                     });
    return found;
}
