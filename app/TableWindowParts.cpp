/*
 * Builds the table, the button and the text label for a parent widget, each named from a Latin-1
 * text and set up the same way wherever it is made; the parent owns what is returned.
 */
#include "app/TableWindowParts.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {

constexpr int RowPadding = 6; // pixels of a table row beyond its text

} // namespace

namespace TableWindowParts {

QTableView* MakeTable(QWidget* parent, const char* name, const QString& accessibleName)
{
    auto* view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setAccessibleName(accessibleName);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTabKeyNavigation(false); // Tab goes on to the next control
    view->verticalHeader()->hide();
    // Each row is one font line plus the padding high. For example, a 16-pixel font gives 22-pixel
    // rows, and with word wrap off no cell needs more.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + RowPadding);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setWordWrap(false);
    return view;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(QString(caption).remove(u'&'));
    button->setAutoDefault(false); // Enter acts on the table's row, not on a button
    return button;
}

QLabel* MakeText(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    // The text can be selected with the mouse only; these flags give the label no keyboard focus
    // for it.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace TableWindowParts
