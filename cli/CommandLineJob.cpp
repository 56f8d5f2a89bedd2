/*
 * Runs the job that CliOptions names, writing results to out and failures to err, and returns the
 * process exit status. Run first fills an empty user, credit file and logbook from the settings
 * file, then checks the files the job needs and hands it to the link, unmark, plan, progress,
 * download or reconcile code. Each job makes its own ConsoleReport and keeps an InterruptSignal
 * for its length, polling InterruptSignal::Raised. A thrown exception ends as status 1, and a
 * download with unread lists or pages as 3.
 */
#include "cli/CommandLineJob.h"

#include "cli/Console.h"
#include "cli/ConsoleReport.h"
#include "cli/InterruptSignal.h"
#include "cli/LinkCommand.h"
#include "cli/UnmarkCommand.h"
#include "download/CreditDownload.h"
#include "download/DownloadSettings.h"
#include "lotw/PageLoader.h"
#include "plan/SubmitPlan.h"
#include "progress/DxccProgress.h"
#include "reconcile/CreditReconciliation.h"
#include "reconcile/ReconcileSettings.h"
#include "settings/FileTest.h"
#include "settings/IniFile.h"
#include "settings/SecretStore.h"
#include "settings/SettingsLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

const QString Section = QStringLiteral("Settings");
// The download ran to its end, but credit lists or detail pages could not be read.
constexpr int UnreadPagesStatus = 3;

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

CommandLineJob::CommandLineJob(const CliOptions& options, const QString& programPath, std::FILE* in,
                               std::FILE* out, std::FILE* err)
    : options(options), programPath(programPath), in(in), out(out), err(err)
{
}

int CommandLineJob::Fail(const QString& message) const
{
    const QByteArray line = message.toUtf8() + '\n';
    // Standard output is flushed first, so where both streams reach the same place the message
    // follows what was already printed.
    std::fflush(out);
    std::fwrite(line.constData(), 1, size_t(line.size()), err);
    std::fflush(err);
    return 1;
}

int CommandLineJob::Run()
{
    try {
        ReadSettings();
        // Link checks the logbook as well, while unlink needs only the credit file. Likewise
        // unmark --undo skips the logbook, while unmarks and unmark without --undo check it.
        if (options.job == CliOptions::Job::Link || options.job == CliOptions::Job::Unlink) {
            CheckFiles(options.job == CliOptions::Job::Link);
            return RunLinkCommand(options, out);
        }
        if (options.job == CliOptions::Job::Unmarks || options.job == CliOptions::Job::Unmark) {
            CheckFiles(!options.undo);
            return RunUnmarkCommand(options, out);
        }
        if (options.job == CliOptions::Job::Plan)
            return Plan();
        if (options.job == CliOptions::Job::Progress)
            return Progress();
        return options.job == CliOptions::Job::Download
                   ? Download()
                   : Reconcile(options.job == CliOptions::Job::Verify);
    } catch (const std::exception& e) {
        // Every failure thrown by the settings, the file checks or the jobs ends here as one line
        // on err with status 1; non-standard exceptions get a fixed text.
        return Fail(QString::fromUtf8(e.what()));
    } catch (...) {
        return Fail(QStringLiteral("Unexpected error"));
    }
}

void CommandLineJob::ReadSettings()
{
    const QString& ini = options.settingsPath;
    if (ini.isEmpty())
        throw std::runtime_error("No settings file given.");
    const QFileInfo info(ini);
    // A missing file is an error only when --settings named it; an absent default file lets the
    // run go on.
    if (!info.exists() && options.settingsGiven)
        throw std::runtime_error(
            QStringLiteral("Settings file not found: %1").arg(Native(ini)).toStdString());
    if (info.exists()) {
        QFile file(ini);
        // A folder of that name, or a file that cannot be opened, is refused before any value is
        // read from it.
        if (info.isDir() || !file.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("Cannot read the settings file: %1").arg(Native(ini)).toStdString());
    }
    // User, credit file and logbook are each read from the settings only when the command line
    // left them empty, so options win. The options member is changed in place for the later steps.
    if (options.user.isEmpty())
        options.user = IniReadString(ini, Section, QStringLiteral("Call"), {});
    // The credit file of the DXCC account, as the window shows it for that account.
    if (options.creditFile.isEmpty())
        options.creditFile =
            CreditFileSetting(ini, DxccAccount(), DefaultCreditFilePath(programPath));
    if (options.logbook.isEmpty())
        options.logbook = IniReadString(ini, Section, QStringLiteral("LogbookFile"), {});
}

// From standard input when asked; else the secret storage entry of the settings file, or an
// older settings file's "Password" key, as the window would find it.
QString CommandLineJob::Password() const
{
    if (options.passwordStdin)
        return Console::ReadSecretLine(in);
    QString password;
    if (SecretStore(options.settingsPath).Read(password) == SecretStore::Status::Found)
        return password;
    return IniReadString(options.settingsPath, Section, QStringLiteral("Password"), {});
}

int CommandLineJob::DxccAccount() const
{
    // --account wins; 0 means it was not given.
    return options.dxccAccount != 0 ? options.dxccAccount : DxccAccountSetting(options.settingsPath);
}

int CommandLineJob::Download()
{
    const int dxccAccount = DxccAccount();
    // The user name is checked before the password, so a run without one never reads standard
    // input.
    if (options.user.isEmpty())
        throw std::runtime_error(
            "No LoTW user name: give --user or set Call in the settings file.");
    const QString password = Password();
    if (password.isEmpty())
        throw std::runtime_error(
            options.passwordStdin
                ? "No password on standard input."
                : "No password stored for this settings file: give --password-stdin.");

    ConsoleReport report(out, err, Console::IsTerminal(err));
    PageLoader loader(PageTimeoutSetting(options.settingsPath));
    CreditDownload download(loader, report);
    InterruptSignal interrupt;
    bool abortLogged = false;
    // The report polls this while the download waits. On the first interrupt during a busy
    // download it requests the abort and logs it once; later interrupts do nothing more.
    report.OnPending = [&] {
        if (InterruptSignal::Raised() && !abortLogged && download.Busy()) {
            abortLogged = true;
            download.RequestAbort();
            report.Log("Aborting operation...");
        }
    };
    download.SetAccount(options.user, password, LotwBaseAddressSetting(options.settingsPath));
    download.SetDxccAccount(dxccAccount);
    download.SetRetryWaitMsPerSecond(RetryWaitMsPerSecondSetting(options.settingsPath));
    download.DownloadCredits(options.creditFile, options.everyPage
                                                     ? CreditDownload::Pages::All
                                                     : CreditDownload::Pages::NotReadBefore);
    report.EraseProgress();
    // Login and account errors give status 1 even though the download returned. The login error is
    // checked first, so it alone is reported when both are set.
    if (!download.LoginError().isEmpty()) {
        // The log said it already where standard error shows it too (a terminal, "2>&1").
        if (Console::SameDestination(out, err))
            return 1;
        return Fail(download.LoginError());
    }
    if (!download.AccountError().isEmpty()) {
        if (Console::SameDestination(out, err))
            return 1;
        return Fail(download.AccountError());
    }
    // Failed lists and pages are added: 0 lists and 2 pages give 2 > 0 and status 3, and only a
    // run with none of either gives 0.
    return download.FailedLists() + download.FailedPages() > 0 ? UnreadPagesStatus : 0;
}

void CommandLineJob::CheckFiles(bool logbookToo) const
{
    // A folder given as the credit file gets its own message here rather than "not found".
    if (const QString folder = FolderNotFile(options.creditFile, QStringLiteral("credit file"));
        !folder.isEmpty())
        throw std::runtime_error(folder.toStdString());
    if (options.creditFile.isEmpty() || !FileExists(options.creditFile))
        throw std::runtime_error(QStringLiteral("Credit file not found: %1")
                                     .arg(Native(options.creditFile))
                                     .toStdString());
    if (!logbookToo)
        return;
    // An empty logbook path is caught first, so the message can name --logbook and LogbookFile.
    if (options.logbook.isEmpty())
        throw std::runtime_error(
            "No logbook: give --logbook or set LogbookFile in the settings file.");
    if (const QString folder = FolderNotFile(options.logbook, QStringLiteral("logbook file"));
        !folder.isEmpty())
        throw std::runtime_error(folder.toStdString());
    if (!FileExists(options.logbook))
        throw std::runtime_error(
            QStringLiteral("Logbook not found: %1").arg(Native(options.logbook)).toStdString());
}

int CommandLineJob::Reconcile(bool checkOnly)
{
    CheckFiles(true);
    ConsoleReport report(out, err, false);
    InterruptSignal interrupt;
    // The reconciliation polls this to learn of an interrupt; Aborted then gives status 1 with
    // "Interrupted".
    report.Interrupted = [] { return InterruptSignal::Raised(); };
    CreditReconciliation reconciliation(report);
    reconciliation.SetWriteReport(!options.noReport);
    reconciliation.SetUseLinks(!options.noLinks);
    reconciliation.SetAccountCall(options.user);
    // Reconcile gets the rate in milliseconds per second, while plan and progress get a finished
    // wait in milliseconds.
    reconciliation.SetLogbookWaitMsPerSecond(LogbookWaitMsPerSecondSetting(options.settingsPath));
    reconciliation.ReconcileLogbook(options.creditFile, options.logbook, checkOnly);
    if (reconciliation.Aborted())
        return Fail(QStringLiteral("Interrupted"));
    return 0;
}

int CommandLineJob::Plan()
{
    CheckFiles(true);
    ConsoleReport report(out, err, false);
    InterruptSignal interrupt;
    report.Interrupted = [] { return InterruptSignal::Raised(); };
    SubmitPlan plan(report);
    plan.SetUseLinks(!options.noLinks);
    // The wait is DefaultSeconds times the setting's milliseconds per second; a setting of 1000
    // gives DefaultSeconds whole seconds.
    plan.SetLogbookWaitMs(LogbookWait::DefaultSeconds *
                          LogbookWaitMsPerSecondSetting(options.settingsPath));
    plan.PlanSubmissions(options.creditFile, options.logbook);
    if (plan.Aborted())
        return Fail(QStringLiteral("Interrupted"));
    return 0;
}

int CommandLineJob::Progress()
{
    CheckFiles(true);
    ConsoleReport report(out, err, false);
    InterruptSignal interrupt;
    report.Interrupted = [] { return InterruptSignal::Raised(); };
    DxccProgress progress(report);
    progress.SetUseLinks(!options.noLinks);
    progress.SetLogbookWaitMs(LogbookWait::DefaultSeconds *
                              LogbookWaitMsPerSecondSetting(options.settingsPath));
    progress.DrawMatrix(options.creditFile, options.logbook);
    if (progress.Aborted())
        return Fail(QStringLiteral("Interrupted"));
    // Files are written only after a DrawMatrix that was not interrupted, so an interrupted run
    // writes none here.
    progress.WriteFiles();
    return 0;
}
