/*
 * Colours the cells of the progress matrix: after the default options are set, a cell whose
 * StateRole holds a non-empty state gets its state's background, white or black text as that
 * colour needs, and bold type; totals rows and empty cells keep the default look.
 */
#include "app/ProgressCellDelegate.h"

#include "progress/CellState.h"
#include "progress/ProgressTableModel.h"

void ProgressCellDelegate::initStyleOption(QStyleOptionViewItem* option,
                                           const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant state = index.data(ProgressTableModel::StateRole);
    if (!state.isValid()) // a totals row
        return;
    const auto cell = CellState(state.toInt());
    if (cell == CellState::Empty)
        return;
    option->backgroundBrush = QColor(CellStates::Colour(cell));
    option->palette.setColor(QPalette::Text,
                             CellStates::LightText(cell) ? Qt::white : Qt::black);
    option->font.setBold(true);
}
