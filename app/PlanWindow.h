#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

#include <functional>

class PlanFilterModel;
class PlanTableModel;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

// The plan of what to submit, a window of the main window that does not block it: the slots no
// credit fills with the confirmed QSO to submit for each (sortable, filtered by award); "Open in
// a spreadsheet" opens the plan file. The logbook is read read-only and a Write of another run
// is not waited for.
class PlanWindow : public QDialog
{
    Q_OBJECT

public:
    explicit PlanWindow(QWidget* parent = nullptr);
    ~PlanWindow() override;

    // Makes the plan of these files again and shows it.
    void Load(const QString& creditFile, const QString& logbook);

    // Opens a file with the desktop's default program; QDesktopServices::openUrl unless
    // replaced.
    std::function<bool(const QUrl&)> OpenUrl;

private:
    void BuildControls();
    void OpenPlan();
    void Tell(const QString& text);

    QLabel* summary = nullptr;
    QComboBox* awardFilter = nullptr;
    QTableView* planView = nullptr;
    QLabel* status = nullptr;
    QPushButton* openButton = nullptr;
    QPushButton* closeButton = nullptr;
    PlanTableModel* plan = nullptr;
    PlanFilterModel* filter = nullptr;
    QString csvPath;
};
