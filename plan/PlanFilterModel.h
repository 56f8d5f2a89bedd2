#pragma once

#include <QSortFilterProxyModel>
#include <QStringList>

class PlanTableModel;

// The plan sorted by any column and filtered by award.
class PlanFilterModel : public QSortFilterProxyModel
{
public:
    explicit PlanFilterModel(PlanTableModel& plan, QObject* parent = nullptr);

    // The awards of the suggestions, in the order of the award list.
    QStringList Awards() const;
    // Only suggestions for that award from now on; empty: all.
    void SetAward(const QString& award);
    const QString& Award() const { return award; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    PlanTableModel& plan;
    QString award;
};
