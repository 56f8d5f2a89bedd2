#pragma once

#include "progress/ProgressMatrix.h"

#include <QAbstractTableModel>

#include <vector>

// The credits and QSOs of one cell of the matrix: where each comes from (a line of the credit
// file, a QSO of the logbook), its state, call, begin, band and mode.
class ProgressEntryModel : public QAbstractTableModel
{
public:
    enum Column
    {
        Source,
        State,
        Call,
        Begin,
        Band,
        Mode,
        ColumnCount
    };

    explicit ProgressEntryModel(QObject* parent = nullptr);

    void SetEntries(const std::vector<const ProgressEntry*>& entries);
    const ProgressEntry& Entry(int row) const { return entries.at(std::size_t(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<ProgressEntry> entries;
};
