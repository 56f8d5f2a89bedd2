// Starting the jobs from the window, and showing what they report.
#include "app/TMainForm.h"

#include "app/PaintPacer.h"
#include "app/PlanWindow.h"
#include "app/ProgressWindow.h"
#include "app/ReviewWindow.h"
#include "download/CreditDownload.h"
#include "download/DownloadSettings.h"
#include "reconcile/CreditReconciliation.h"
#include "reconcile/ReconcileSettings.h"
#include "settings/SecretStore.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

#include <stdexcept>

namespace {

// Paces the window's painting while a job runs; what is held back is painted at the end.
struct PacedPainting
{
    explicit PacedPainting(PaintPacer& pacer) : pacer(pacer) { pacer.SetActive(true); }
    ~PacedPainting() { pacer.SetActive(false); }
    PaintPacer& pacer;
};

} // namespace

void TMainForm::RunDownload(bool everyPage)
{
    // Where the focus goes back to when the download has returned.
    const QPointer<QWidget> focusBefore = focusWidget();
    downloadRunning = true;
    RunGuarded([this, everyPage] {
        if (!invalidDxccAccount.isEmpty())
            throw std::runtime_error(invalidDxccAccount.toStdString());
        // Stored now, while the user is there to answer the desktop's keyring, rather than as
        // the program ends.
        if (!storageSilent && StorePassword(SecretStore::TimeoutMs) == PasswordSaving::NoAnswer)
            storageSilent = true;
        if (closeRequested) // the window was closed meanwhile
            return;
        PacedPainting paced(*paintPacer);
        download->SetAccount(userEdit->text(), passwordEdit->text(),
                             LotwBaseAddressSetting(SettingsFilePath()));
        download->SetDxccAccount(dxccAccountEdit->value());
        download->SetRetryWaitMsPerSecond(RetryWaitMsPerSecondSetting(SettingsFilePath()));
        download->DownloadCredits(creditFileEdit->text(),
                                  everyPage ? CreditDownload::Pages::All
                                            : CreditDownload::Pages::NotReadBefore);
    });
    downloadRunning = false;
    ApplyEnablingRules();
    QWidget* back = focusBefore && focusBefore->isEnabled() && focusBefore->isVisibleTo(this)
                        ? focusBefore.data()
                        : static_cast<QWidget*>(downloadButton);
    if (back->isEnabled())
        back->setFocus(Qt::OtherFocusReason);
    if (closeRequested) {
        closeRequested = false;
        close();
    }
}

void TMainForm::ReconcileLogbook(bool CheckOnly)
{
    PacedPainting paced(*paintPacer);
    reconciliation->SetAccountCall(userEdit->text());
    reconciliation->SetLogbookWaitMsPerSecond(LogbookWaitMsPerSecondSetting(SettingsFilePath()));
    reconciliation->ReconcileLogbook(creditFileEdit->text(), logbookEdit->text(), CheckOnly);
    if (reviewWindow && reviewWindow->isVisible()) // shows the new report
        reviewWindow->Load(creditFileEdit->text(), logbookEdit->text(), userEdit->text());
    if (planWindow && planWindow->isVisible()) // the plan of the files as they are now
        planWindow->Load(creditFileEdit->text(), logbookEdit->text());
    if (progressWindow && progressWindow->isVisible()) // the matrix of the files as they are now
        progressWindow->Load(creditFileEdit->text(), logbookEdit->text());
}

void TMainForm::Begin()
{
    logView->clear();
}

void TMainForm::Progress(int position, int maximum)
{
    if (maximum > 0)
        progressBar->setMaximum(maximum);
    progressBar->setValue(position);
}

void TMainForm::Pending()
{
    QCoreApplication::processEvents();
    ApplyEnablingRules();
}
