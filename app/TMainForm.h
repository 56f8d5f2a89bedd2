#pragma once

#include "jobreport/IJobReport.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QFrame;
class QKeyEvent;
class QLabel;
class QAction;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QToolButton;

class CreditDownload;
class PaintPacer;
class CreditReconciliation;
class IPageLoader;
class PlanWindow;
class ProgressWindow;
class ReviewWindow;
class SecretStore;

// The program's one window: its fields, buttons, log pane and progress bar. The buttons start
// the credit download and the reconciliation, which report back into the pane and the bar.
class TMainForm : public QWidget, private IJobReport
{
    Q_OBJECT

public:
    // programPath stands for the program file: the settings file and the default credit file
    // are named after it. Tests hand in a path inside a temporary folder.
    // showError replaces the modal message box for errors that leave a handler; it is in
    // force from the window's creation on.
    explicit TMainForm(const QString& programPath,
                       std::function<void(const QString& message)> showError = {},
                       QWidget* parent = nullptr);
    // secrets: where the password is kept (tests hand in a storage of their own).
    TMainForm(const QString& programPath, std::function<void(const QString& message)> showError,
              std::unique_ptr<SecretStore> secrets, QWidget* parent = nullptr);
    ~TMainForm() override;

    // How an error that leaves a handler is shown; a modal message box unless replaced.
    std::function<void(const QString& message)> ShowError;

    // The two path fields, each with a file chooser: the folder button beside it, or F4 or
    // Alt+Down in the field.
    enum class PathField
    {
        CreditFile,
        Logbook
    };
    // Asks for the file of a path field, given its text; an empty answer leaves the field as it
    // was. A file dialog unless replaced (tests answer it themselves).
    std::function<QString(PathField field, const QString& current)> AskForFile;

    // Appends a text in the program's code page to the log pane; every "\r" starts a line.
    void Log(const QByteArray& text) override;
    QStringList LogLines() const; // the pane's lines, for diagnostics and tests

    QString SettingsFilePath() const;

    // How long the window waits for the secret storage to take the password when it is
    // destroyed; the settings file's values are saved before.
    static constexpr int PasswordWaitAtCloseMs = 3000;

    // Applies the enabling rules of the buttons; the event loop does so whenever it is about
    // to wait.
    void ApplyEnablingRules();

    // True while a download runs and no abort was asked for.
    bool Busy() const;
    // True from the start of a download until it has returned, also after "Abort".
    bool DownloadRunning() const { return downloadRunning; }

    // Opens the review of the credits that need a look, read again from the report of the
    // credit file and logbook in the fields.
    void OpenReview();
    // Opens the plan of what to submit, made again from the credit file and logbook in the
    // fields.
    void OpenPlan();
    // Opens the DXCC progress matrix, drawn again from the credit file and logbook in the
    // fields.
    void OpenProgress();

    // Loads the download's pages through another loader from now on (tests serve pages from
    // memory).
    void SetPageLoader(std::unique_ptr<IPageLoader> loader);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override; // the log pane's link
    void showEvent(QShowEvent* event) override;

private:
    // The jobs' reports.
    void Begin() override;
    void Progress(int position, int maximum) override;
    void Pending() override;

    void BuildControls();
    // What a screen reader says of each control: its label's text, and a description.
    void DescribeControls();
    void ChooseFile(PathField field);
    static bool OpensFileChooser(const QKeyEvent& key); // F4 or Alt+Down
    static QString AskWithDialog(QWidget* parent, PathField field, const QString& current);
    // Disables a control without leaving the focus to the toolkit, which would pass it on as a
    // Tab does and so select the whole text of the field it reaches.
    void SetEnabled(QWidget* control, bool enabled);
    // The credit file field shows the path of the DXCC account now chosen; the path of the one
    // shown before is kept for it.
    void ShowAccountCreditFile(int account);
    // An error that leaves the handler is shown; with logged, the log pane says it too.
    void RunGuarded(const std::function<void()>& handler, bool logged = false);
    // Keeps the path fields' right ends and the buttons at the right edge of a wider window.
    void PlaceRightSide();
    // Places the window at its first showing: where it was left, else centred.
    void PlaceWindow();

    // Event handlers.
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void AbortClick(); // also when the window is closed

    // Settings.
    void LoadSettings();
    void LoadLogbookDefaults();
    void SaveSettings();
    enum class PasswordSaving
    {
        Stored, // also when the storage held that password already
        NoAnswer,
        NotStored // refused, or no storage
    };
    // Stores the password field's text unless the storage holds it already, waiting for the
    // storage up to waitMs.
    PasswordSaving StorePassword(int waitMs);

    // Runs the download: the three job buttons stay disabled until it has returned, also
    // after "Abort"; a close asked for meanwhile happens afterwards. everyPage: the detail
    // pages read before are loaded again too.
    void RunDownload(bool everyPage = false);
    void ReconcileLogbook(bool CheckOnly);

    QFrame* accountPanel = nullptr;
    QLabel* userLabel = nullptr;
    QLineEdit* userEdit = nullptr;
    QLabel* dxccAccountLabel = nullptr;
    QSpinBox* dxccAccountEdit = nullptr;
    QLabel* passwordLabel = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QLabel* creditFileLabel = nullptr;
    QLineEdit* creditFileEdit = nullptr;
    QToolButton* creditFileButton = nullptr;
    QPushButton* downloadButton = nullptr;
    QMenu* downloadMenu = nullptr; // the Download button's context menu
    QAction* downloadEveryPageAction = nullptr;
    QPushButton* abortButton = nullptr;
    QFrame* logbookPanel = nullptr;
    QLabel* logbookLabel = nullptr;
    QLineEdit* logbookEdit = nullptr;
    QToolButton* logbookButton = nullptr;
    QPushButton* verifyButton = nullptr;
    QPushButton* writeButton = nullptr;
    QMenu* reconcileMenu = nullptr; // the context menu of Verify and Write
    QAction* reviewAction = nullptr;
    ReviewWindow* reviewWindow = nullptr; // made when first opened
    QAction* planAction = nullptr;
    PlanWindow* planWindow = nullptr; // made when first opened
    QAction* progressAction = nullptr;
    ProgressWindow* progressWindow = nullptr; // made when first opened
    QPlainTextEdit* logView = nullptr;
    QProgressBar* progressBar = nullptr;

    std::unique_ptr<IPageLoader> pageLoader; // kept with the window, and with it the login
    std::unique_ptr<CreditDownload> download;
    std::unique_ptr<CreditReconciliation> reconciliation;

    QString programPath;
    std::unique_ptr<SecretStore> secrets;
    std::optional<QString> storedPassword; // what the secret storage holds, when known
    bool storageSilent = false;            // it did not answer when a download started
    std::optional<QRect> savedPlace;       // position and size as last saved
    struct RightSide
    {
        QWidget* control;
        QRect place; // at the window's first width
        bool grows;  // widens with the window; else moves with its right edge
    };
    std::vector<RightSide> rightSide;
    bool downloadRunning = false;
    bool closeRequested = false;
    bool placed = false; // shown once: the window has its place
    bool passwordStorageAvailable = true;
    // Why the settings' DxccAccount could not be taken; until the field is changed, Download
    // refuses to start and the value is not saved over.
    QString invalidDxccAccount;
    // The credit file of each DXCC account shown in this run, as the field last held it (the
    // first account's is always known); the field holds that of shownAccount.
    std::map<int, QString> accountCreditFiles;
    int shownAccount = 1;
    bool lastLineIsLink = false;      // the log pane's last line opens the review
    PaintPacer* paintPacer = nullptr; // paces painting while a job runs
};
