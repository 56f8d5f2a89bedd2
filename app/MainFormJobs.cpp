// Starting the jobs from the window, and showing what they report.
#include "app/TMainForm.h"

#include "download/CreditDownload.h"
#include "download/DownloadSettings.h"
#include "reconcile/CreditReconciliation.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>

void TMainForm::RunDownload(bool everyPage)
{
    downloadRunning = true;
    RunGuarded([this, everyPage] {
        download->SetAccount(userEdit->text(), passwordEdit->text(),
                             LotwBaseAddressSetting(SettingsFilePath()));
        download->SetRetryWaitMsPerSecond(RetryWaitMsPerSecondSetting(SettingsFilePath()));
        download->DownloadCredits(creditFileEdit->text(),
                                  everyPage ? CreditDownload::Pages::All
                                            : CreditDownload::Pages::NotReadBefore);
    });
    downloadRunning = false;
    ApplyEnablingRules();
    if (closeRequested) {
        closeRequested = false;
        close();
    }
}

void TMainForm::ReconcileLogbook(bool CheckOnly)
{
    reconciliation->SetAccountCall(userEdit->text());
    reconciliation->ReconcileLogbook(creditFileEdit->text(), logbookEdit->text(), CheckOnly);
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
