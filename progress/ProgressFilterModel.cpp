/*
 * A sort and filter proxy over ProgressTableModel. Each setter stores its setting and invalidates:
 * the sort key re-runs both sorting and filtering, and the other settings re-run only the filter.
 * The constructor turns on dynamic sorting, so a source reset or change is filtered and sorted
 * again without a call from outside. lessThan and filterAcceptsRow read the rows straight from the
 * source's matrix and use the source row numbers.
 */
#include "progress/ProgressFilterModel.h"

#include "progress/ProgressTableModel.h"

#include <algorithm>

ProgressFilterModel::ProgressFilterModel(ProgressTableModel& matrix, QObject* parent)
    : QSortFilterProxyModel(parent), matrix(matrix)
{
    // Sorting on column 0 is needed for lessThan to be called at all; lessThan ignores the column
    // and compares whole rows.
    setSourceModel(&matrix);
    setDynamicSortFilter(true);
    sort(0, Qt::AscendingOrder);
}

void ProgressFilterModel::SetSortKey(SortKey made)
{
    key = made;
    // invalidate() and not just invalidateFilter(), because the order changes as well.
    invalidate();
}

void ProgressFilterModel::SetGapsOnly(bool on)
{
    gapsOnly = on;
    invalidateFilter();
}

void ProgressFilterModel::SetNotCreditedInMixed(bool on)
{
    notCreditedInMixed = on;
    invalidateFilter();
}

void ProgressFilterModel::SetSearch(const QString& text)
{
    // Trimming means " 29 " searches for "29".
    search = text.trimmed();
    invalidateFilter();
}

int ProgressFilterModel::EntityRows() const
{
    int rows = 0;
    for (int row = 0; row < rowCount(); ++row)
        rows += !matrix.IsTotalsRow(mapToSource(index(row, 0)).row());
    return rows;
}

bool ProgressFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    // Totals rows pass every filter, so they show even when no entity does.
    if (matrix.IsTotalsRow(sourceRow))
        return true;
    if (sourceRow < 0 || sourceRow >= int(matrix.Matrix().Rows().size()))
        return false;
    const ProgressRow& row = matrix.Matrix().Rows()[std::size_t(sourceRow)];
    if (notCreditedInMixed && CellStates::IsCredited(row.Cells[ProgressColumns::Mixed]))
        return false;
    // Gaps only: a row is kept only if at least one cell is Confirmed or Worked. A row whose cells
    // are all credited or empty is hidden.
    if (gapsOnly && std::none_of(row.Cells.begin(), row.Cells.end(), [](CellState state) {
            return state == CellState::Confirmed || state == CellState::Worked;
        }))
        return false;
    // Example: the search "29" keeps entity 291, and any entity whose name contains "29" in any
    // case.
    if (!search.isEmpty() && !row.Name.contains(search, Qt::CaseInsensitive) &&
        !QString::number(row.Entity).startsWith(search))
        return false;
    return true;
}

bool ProgressFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const bool totalsLeft = matrix.IsTotalsRow(left.row());
    const bool totalsRight = matrix.IsTotalsRow(right.row());
    // The totals stay last, and in their order, also when the order is descending (which
    // swaps what this returns).
    const bool descending = sortOrder() == Qt::DescendingOrder;
    if (totalsLeft || totalsRight) {
        if (totalsLeft && totalsRight)
            return descending ? left.row() > right.row() : left.row() < right.row();
        // In descending order Qt reverses what this returns. Calling the lone totals row "less"
        // there, and "greater" in ascending order, keeps it last both ways.
        return descending ? totalsLeft : totalsRight;
    }
    const ProgressRow& a = matrix.Matrix().Rows()[std::size_t(left.row())];
    const ProgressRow& b = matrix.Matrix().Rows()[std::size_t(right.row())];
    if (key == SortKey::Name) {
        const int byName = QString::compare(a.Name, b.Name, Qt::CaseInsensitive);
        if (byName != 0)
            return byName < 0;
    }
    // Rows with equal names, and every comparison under the Number key, fall back on the entity
    // number.
    return a.Entity < b.Entity;
}
