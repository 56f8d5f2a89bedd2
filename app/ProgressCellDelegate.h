#pragma once

#include <QStyledItemDelegate>

// Paints a cell of the progress matrix in its state's colour (the letter stays, so the matrix
// reads without colour too).
class ProgressCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
