#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

class CreditLinkList;
class QsoDetailList;
class IPageLoader;
class ILogbookEngine;

// The program's one window. It owns the fields, the busy flag, the three lists and the page
// loader, and runs every operation from its button handlers on the user-interface thread.
class TMainForm : public QWidget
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
    ~TMainForm() override;

    // How an error that leaves a handler is shown; a modal message box unless replaced.
    std::function<void(const QString& message)> ShowError;

    // Controls, named as in the window layout.
    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPlainTextEdit* RichEdit1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

    // Shared state.
    bool Busy = false;
    std::unique_ptr<CreditLinkList> CreditLinks;
    std::unique_ptr<QsoDetailList> QsoDetails;
    std::unique_ptr<QByteArrayList> AdifLines;

    // The page loader that stands in for the browser component; created with the window.
    std::unique_ptr<IPageLoader> Ie;

    // The database engine for the logbook; the Jet engine unless a test hands in another.
    std::unique_ptr<ILogbookEngine> LogbookEngine;

    // Services for the operations.
    void Log(const QByteArray& text);
    void ProcessPending();
    QStringList LogLines() const; // the pane's lines, for diagnostics and tests

    // Event handlers.
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void FormCloseQuery();
    void ApplicationEvents1Idle();

    // Settings.
    QString SettingsFilePath() const;
    void LoadSettings();
    void LoadLogbookDefaults();
    void SaveSettings();

    // Credit download.
    void DownloadCredits();
    void LoginToLotw();
    void LoadPage(const QString& address, const QByteArray* postData = nullptr);
    void ReadCreditList(int awardIndex);
    void ReadQsoDetail(int linkIndex);

    // Runs a download operation: the three operation buttons stay disabled until it has
    // returned, also after "Abort"; a close asked for meanwhile happens afterwards.
    void RunDownload(const std::function<void()>& operation);

    // Logbook reconciliation.
    void ReconcileLogbook(bool CheckOnly);

    // True from the start of a download until it has returned, also after "Abort".
    bool DownloadRunning() const { return downloadRunning; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void CreateIe(); // makes the page loader; defined with the download code
    void ChooseAdifFile();
    void ChooseLogbookFile();
    void RunGuarded(const std::function<void()>& handler);
    void PaintLogIfDue(bool force);

    QString programPath;
    bool downloadRunning = false;
    bool closeRequested = false;
    bool centred = false;
    bool passwordStorageAvailable = true;
    bool legacyPasswordKeyPresent = false;
    QElapsedTimer lastLogPaint;
};
