/*
 * Sorts the plan by PlanTableModel's SortRole values and, when an award is set, shows only the
 * suggestions whose slot has that award name.
 */
#include "plan/PlanFilterModel.h"

#include "plan/PlanTableModel.h"

#include <set>

PlanFilterModel::PlanFilterModel(PlanTableModel& plan, QObject* parent)
    : QSortFilterProxyModel(parent), plan(plan)
{
    setSourceModel(&plan);
    setSortRole(PlanTableModel::SortRole);
}

QStringList PlanFilterModel::Awards() const
{
    // The std::set drops duplicates and orders by award index, so each award is listed once, in
    // index order.
    std::set<int> indexes;
    for (int row = 0; row < plan.rowCount(); ++row)
        indexes.insert(plan.Suggestion(row).Slot.AwardIndex);
    QStringList awards;
    for (const int index : indexes) {
        // A slot carrying only the index is enough to get the award's name.
        AwardSlot slot;
        slot.AwardIndex = index;
        awards << slot.Award();
    }
    return awards;
}

void PlanFilterModel::SetAward(const QString& next)
{
    award = next;
    invalidateFilter();
}

bool PlanFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    // Compares names, not indexes; an empty award accepts every row.
    return award.isEmpty() || plan.Suggestion(sourceRow).Slot.Award() == award;
}
