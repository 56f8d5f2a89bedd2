#pragma once

#include "progress/ProgressMatrix.h"

#include <QAbstractTableModel>

// The matrix as a table: a column per slot column (Mixed ... Satellite), a row per entity with
// the entity's number and name as the row's header (so it stays in view while the bands
// scroll), then the six totals rows. A cell shows its state's letter; StateRole gives the state
// (an int of CellState) for the colour; Qt::AccessibleTextRole and the tooltip say it in words.
class ProgressTableModel : public QAbstractTableModel
{
public:
    static constexpr int StateRole = Qt::UserRole;
    static constexpr int EntityRole = Qt::UserRole + 1; // the entity's number; 0 on a totals row
    static constexpr int NameRole = Qt::UserRole + 2;   // its name, for sorting and search
    static constexpr int TotalsRows = 6;

    explicit ProgressTableModel(QObject* parent = nullptr);

    void SetMatrix(ProgressMatrix matrix);
    const ProgressMatrix& Matrix() const { return matrix; }
    // Whether the row is one of the totals rows, which follow the entities.
    bool IsTotalsRow(int row) const;
    // "291 UNITED STATES OF AMERICA"; "81 GERMANY (deleted)".
    QString RowTitle(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QVariant EntityData(const ProgressRow& row, int column, int role) const;
    QVariant TotalsData(int line, int column, int role) const;

    ProgressMatrix matrix;
    ProgressTotals totals;
};
