/*
 * Shows a ProgressMatrix as a flat Qt table. It keeps the matrix and its totals, which are
 * computed once per SetMatrix. Rows 0 to n−1 are the n entities and the next TotalsRows rows are
 * the totals lines. data checks the index, then hands it to EntityData or TotalsData with the row
 * turned into an entity or a totals line. The vertical header carries each row's title.
 */
#include "progress/ProgressTableModel.h"

#include "progress/ProgressTotalsText.h"

ProgressTableModel::ProgressTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void ProgressTableModel::SetMatrix(ProgressMatrix made)
{
    // The reset tells attached views and proxies that every row may have changed.
    beginResetModel();
    matrix = std::move(made);
    // Computed here so that data() does not sum the matrix again on every call.
    totals = matrix.Totals();
    endResetModel();
}

bool ProgressTableModel::IsTotalsRow(int row) const
{
    // With 300 entities, rows 300 to 305 are totals rows; 306 is beyond the table.
    return row >= int(matrix.Rows().size()) && row < rowCount();
}

QString ProgressTableModel::RowTitle(int row) const
{
    if (IsTotalsRow(row))
        return ProgressTotalsLines(totals).at(std::size_t(row) - matrix.Rows().size()).Label;
    // Also turns away negative rows, which IsTotalsRow does not cover.
    if (row < 0 || row >= rowCount())
        return {};
    const ProgressRow& entity = matrix.Rows()[std::size_t(row)];
    QString title = QString::number(entity.Entity);
    if (!entity.Name.isEmpty())
        title += u' ' + entity.Name;
    if (entity.Deleted)
        title += QStringLiteral(" (deleted)");
    return title;
}

int ProgressTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(matrix.Rows().size()) + TotalsRows;
}

int ProgressTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ProgressColumns::Count;
}

QVariant ProgressTableModel::EntityData(const ProgressRow& row, int column, int role) const
{
    const CellState state = row.Cells[std::size_t(column)];
    switch (role) {
    case Qt::DisplayRole:
        return CellStates::Letter(state);
    case StateRole:
        return int(state);
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return QStringLiteral("%1, %2: %3")
            .arg(row.Name.isEmpty() ? QString::number(row.Entity) : row.Name,
                 ProgressColumns::AccessibleName(column), CellStates::Meaning(state));
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case EntityRole:
        return row.Entity;
    case NameRole:
        return row.Name;
    default:
        return {};
    }
}

QVariant ProgressTableModel::TotalsData(int line, int column, int role) const
{
    // Counts points into the model's own totals member, so it stays valid for as long as the model
    // holds that matrix.
    const ProgressTotalsLine total = ProgressTotalsLines(totals).at(std::size_t(line));
    const int count = (*total.Counts)[std::size_t(column)];
    switch (role) {
    case Qt::DisplayRole:
        return QString::number(count);
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return QStringLiteral("%1, %2: %3")
            .arg(total.Label, ProgressColumns::AccessibleName(column), QString::number(count));
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case EntityRole:
        // 0 marks a totals row for code that reads EntityRole.
        return 0;
    default:
        return {};
    }
}

QVariant ProgressTableModel::data(const QModelIndex& index, int role) const
{
    // Negative rows and columns already make the index invalid, so only the upper bounds need
    // checking.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    if (IsTotalsRow(index.row()))
        return TotalsData(index.row() - int(matrix.Rows().size()), index.column(), role);
    return EntityData(matrix.Rows()[std::size_t(index.row())], index.column(), role);
}

QVariant ProgressTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // The row title is the vertical header; it stays in view while the columns scroll.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return RowTitle(section);
        return {};
    }
    if (section < 0 || section >= ProgressColumns::Count)
        return {};
    if (role == Qt::DisplayRole)
        return ProgressColumns::Caption(section);
    if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
        return ProgressColumns::AccessibleName(section);
    return {};
}
