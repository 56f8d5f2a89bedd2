#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QTableView;
class QWidget;

// The controls that the review window and the plan window share, made alike in both: a
// read-only table of whole rows, a button that Enter never presses, a selectable text line.
namespace TableWindowParts {

QTableView* MakeTable(QWidget* parent, const char* name, const QString& accessibleName);
// Its accessible name is the caption without its mnemonic mark.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption);
// A text that wraps and can be selected to copy it.
QLabel* MakeText(QWidget* parent, const char* name);

} // namespace TableWindowParts
