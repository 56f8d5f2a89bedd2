#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class ProgressEntryModel;
class ProgressFilterModel;
class ProgressTableModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTableView;

// The DXCC progress matrix, a window of the main window that does not block it: a row per
// entity (its number and name kept in view while the bands scroll), a letter and a colour per
// cell with a legend, the totals as the last rows; sorted by number or name, filtered to the
// gaps or to the entities not credited in Mixed, searched by name or number. Enter or a double
// click on a cell lists its credits and QSOs below, with the review and the plan a button
// away. The logbook is read read-only and a Write of another run is not waited for.
class ProgressWindow : public QDialog
{
    Q_OBJECT

public:
    explicit ProgressWindow(QWidget* parent = nullptr);
    ~ProgressWindow() override;

    // Draws the matrix of these files again and shows it.
    void Load(const QString& creditFile, const QString& logbook);

    // What "Review credits..." and "Plan what to submit..." open.
    std::function<void()> OpenReview;
    std::function<void()> OpenPlan;

private:
    void BuildControls();
    QWidget* BuildFilters();
    void ShowEntries(const QModelIndex& index);
    void SetText(QLabel* label, const QString& text);

    QLabel* summary = nullptr;
    QLineEdit* searchEdit = nullptr;
    QComboBox* sortBox = nullptr;
    QCheckBox* gapsBox = nullptr;
    QCheckBox* mixedBox = nullptr;
    QLabel* legend = nullptr;
    QTableView* matrixView = nullptr;
    QLabel* entriesLabel = nullptr;
    QTableView* entriesView = nullptr;
    QPushButton* reviewButton = nullptr;
    QPushButton* planButton = nullptr;
    QPushButton* closeButton = nullptr;
    ProgressTableModel* matrix = nullptr;
    ProgressFilterModel* filter = nullptr;
    ProgressEntryModel* entries = nullptr;
};
