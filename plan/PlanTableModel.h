#pragma once

#include "plan/PlanSuggestion.h"

#include <QAbstractTableModel>

#include <vector>

// The plan as a table: award, entity, band, mode group, the QSO to submit (number, call, begin,
// LoTW or card) and the count of the other QSOs that would fill the slot. Qt::UserRole gives
// the value to sort by: the award's place in the award list, numbers for the entity, QSO and
// alternatives, the band's place among the award bands.
class PlanTableModel : public QAbstractTableModel
{
public:
    enum Column
    {
        Award,
        Entity,
        Band,
        ModeGroup,
        Qso,
        Call,
        Begin,
        ConfirmedBy,
        Alternatives,
        ColumnCount
    };
    static constexpr int SortRole = Qt::UserRole;

    explicit PlanTableModel(QObject* parent = nullptr);

    void SetSuggestions(std::vector<PlanSuggestion> suggestions);
    const PlanSuggestion& Suggestion(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<PlanSuggestion> suggestions;
};
