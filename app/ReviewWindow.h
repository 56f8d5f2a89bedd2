#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

#include <functional>

class CandidateTableModel;
class CreditFilterModel;
class CreditTableModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

// The review of the credits that need a look, a window of the main window that does not block
// it: the credits of the report in a table (sortable, filtered by finding and to those new since
// the last download), and below it the
// nearest QSOs of the selected credit. "Mark this QSO" (or Enter on a QSO) links the credit to
// it by hand, "Remove the link" undoes that; "Open in a spreadsheet" opens the report.
class ReviewWindow : public QDialog
{
    Q_OBJECT

public:
    explicit ReviewWindow(QWidget* parent = nullptr);
    ~ReviewWindow() override;

    // Reads the report of these files again and shows it.
    void Load(const QString& creditFile, const QString& logbook, const QString& accountCall);

    // Opens a file with the desktop's default program; QDesktopServices::openUrl unless
    // replaced.
    std::function<bool(const QUrl&)> OpenUrl;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    int SelectedCredit() const; // row of the credit model, or -1
    void ShowCandidates();
    void UpdateButtons();
    void MarkSelected();
    void RemoveLink();
    // A marked QSO's row: the next Write unmarks it, or (asked already) no longer.
    void ToggleUnmark();
    void OpenReport();
    void Tell(const QString& text);

    QLabel* summary = nullptr;
    QComboBox* findingFilter = nullptr;
    QCheckBox* newFilter = nullptr; // only the credits new since the last download
    QCheckBox* markedFilter = nullptr; // only the QSOs marked as credited that no credit matches
    QTableView* creditView = nullptr;
    QLabel* candidatesLabel = nullptr;
    QTableView* candidateView = nullptr;
    QLabel* status = nullptr;
    QPushButton* markButton = nullptr;
    QPushButton* unlinkButton = nullptr;
    QPushButton* unmarkButton = nullptr;
    QPushButton* openButton = nullptr;
    QPushButton* closeButton = nullptr;
    CreditTableModel* credits = nullptr;
    CreditFilterModel* filter = nullptr;
    CandidateTableModel* candidates = nullptr;
};
