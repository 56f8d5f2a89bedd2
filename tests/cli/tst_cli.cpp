/*
 * Runs the built program as a child process with each of its sub-commands and checks the exit
 * status, standard output and standard error byte for byte, often against the main window driven
 * inside the test over the same inputs. init() gives every test, and every data row, a fresh
 * temporary folder; helpers write settings files, credit files and logbook copies into it, and
 * most download tests start a sample LoTW server whose recorded requests they inspect. Run chains
 * Start, which launches the program without display variables and feeds and closes standard input,
 * and Finish, which waits and collects both streams. Tests that need the live process between
 * those steps call Start and Finish themselves: merged channels, two concurrent writes, a lock
 * wait and Ctrl-C.
 */
#include "../plan/PlanFixture.h"
#include "../progress/ProgressFixture.h"
#include "../reconcile/ReconcileTestSupport.h"
#include "DownloadExpectations.h"
#include "HostTool.h"
#include "LogbookExport.h"
#include "ProcessInterrupt.h"
#include "SampleServerProcess.h"
#include "app/TMainForm.h"
#include "logbook/LogbookLock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

// The program run with a sub-command, as a script runs it: against the sample LoTW server and
// copies of the fixture logbook, next to the window doing the same. Every run has no display:
// DISPLAY and WAYLAND_DISPLAY are unset and QT_QPA_PLATFORM is not set.
class TestCli : public QObject
{
    Q_OBJECT

    struct Result
    {
        // Stays -1 when the process did not finish within Finish's wait or ended by a crash, so a
        // comparison against any real exit code fails.
        int status = -1;
        QByteArray out;
        QByteArray err;
        // Splits standard output at '\n' and drops the single empty piece a trailing newline
        // leaves: "a\nb\n" gives {"a", "b"}, not {"a", "b", ""}. Empty output splits into {""} and
        // so yields an empty list.
        QStringList OutLines() const
        {
            QStringList lines = QString::fromUtf8(out).split(u'\n');
            if (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            return lines;
        }
    };

    // Replaced in every init(). The old QTemporaryDir is destroyed then, and by Qt's default that
    // removes its folder. Each path a test builds goes through Path, so no two tests or rows share
    // files.
    std::unique_ptr<QTemporaryDir> dir;

    // Starts from the test's own environment so PATH and the like still reach the program.
    // Removing QT_QPA_PLATFORM as well keeps the program from picking up a platform plugin the
    // test runner may have set.
    static QProcessEnvironment NoDisplay()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        return env;
    }

    // The environment and the interrupt preparation must come before start(), because they only
    // take effect at launch. Closing the write channel gives the program end-of-file, even when
    // input is empty; the "empty standard input" row of passwords relies on that.
    static void Start(QProcess& process, const QStringList& arguments, const QByteArray& input)
    {
        process.setProcessEnvironment(NoDisplay());
        ProcessInterrupt::Prepare(process);
        process.start(QStringLiteral(DXCC_PROGRAM), arguments);
        // The result is not checked here. A program that never started makes Finish's
        // waitForFinished fail, which leaves status -1.
        process.waitForStarted();
        process.write(input);
        process.closeWriteChannel();
    }

    // A timeout or a crash returns the default Result with status -1 and both streams empty, so
    // every test that compares the status also fails on these.
    static Result Finish(QProcess& process)
    {
        Result result;
        // QProcess takes the wait in milliseconds: 120000 is two minutes. Slow server pages and
        // the lock wait in writeWhileLocked must fit inside it.
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
            return result;
        result.status = process.exitCode();
        // Both streams go through HostTool::ConsoleText before they are stored, so every
        // comparison in the tests is made against its result, not the raw bytes.
        result.out = HostTool::ConsoleText(process.readAllStandardOutput());
        result.err = HostTool::ConsoleText(process.readAllStandardError());
        return result;
    }

    // With the default empty input, Start still closes standard input at once, so a command that
    // reads a password sees end-of-file rather than waiting.
    static Result Run(const QStringList& arguments, const QByteArray& input = {})
    {
        QProcess process;
        Start(process, arguments, input);
        return Finish(process);
    }

    // Every file of a test lives in the per-test folder. dir must have been set by init() before
    // this is called.
    QString Path(const QString& name) const { return dir->filePath(name); }

    // A settings file of the given [Settings] lines; returns its path.
    QString Settings(const QStringList& lines, const QString& name = QStringLiteral("cli.ini"))
    {
        // WriteOnly truncates, so a second call with the same name replaces the first file. Lines
        // end in CR LF. For example, {"Call=K1ABC"} gives "[Settings]\r\nCall=K1ABC\r\n", and an
        // empty list gives "[Settings]\r\n\r\n".
        QFile file(Path(name));
        file.open(QIODevice::WriteOnly);
        file.write("[Settings]\r\n" + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
        return file.fileName();
    }

    // A missing file reads as "(no file)". Two missing files therefore compare equal, and a
    // missing file never equals real content.
    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
    }

    void WriteCredits(const QString& name, const QByteArrayList& credits)
    {
        QFile file(Path(name));
        file.open(QIODevice::WriteOnly);
        file.write("<EOH>\r\n" + credits.join("\r\n") + "\r\n");
    }

    // The line after the summary about the QSOs marked as credited that no credit matches.
    static QString MarkedLine(int count)
    {
        // Picks singular wording only for a count of exactly 1. MarkedLine(2) gives "2 QSOs are
        // marked ... matches them.", and 0 would also take the plural form.
        return count == 1 ? QStringLiteral("1 QSO is marked as credited in the logbook, but no "
                                           "credit of the file matches it.")
                          : QStringLiteral("%1 QSOs are marked as credited in the logbook, but no "
                                           "credit of the file matches them.")
                                .arg(count);
    }

    // QFile::copy does not overwrite an existing file, so each name is used once per test. Setting
    // owner read and write makes the copy writable whatever permissions it came with, so write
    // runs can change it.
    QString LogbookCopy(const QString& name)
    {
        const QString path = Path(name);
        QFile::copy(QStringLiteral(DXCC_FIXTURES_DIR "/small-v2000.mdb"), path);
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // The window in a folder of its own, with its settings file pointing at the server.
    std::unique_ptr<TMainForm> Window(const QString& folder, const QString& base)
    {
        // The form gets the folder's path plus "dxcc-credits", next to the dxcc-credits.ini
        // written here, so the window and the command line can point at the same server. Messages
        // the form reports go to qWarning, so they show in the test log.
        QDir(dir->path()).mkdir(folder);
        QFile ini(Path(folder + "/dxcc-credits.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write("[Settings]\r\nLotwBaseAddress=" + base.toUtf8() + "\r\n");
        ini.close();
        return std::make_unique<TMainForm>(Path(folder + "/dxcc-credits"),
                                           [](const QString& message) { qWarning() << message; });
    }

    // The name must be that of an existing QLineEdit child of the form; findChild matches by
    // object name.
    static void Set(TMainForm& form, const char* name, const QString& text)
    {
        form.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(text);
    }
    static void Click(TMainForm& form, const char* name)
    {
        // The enabling rules run first, so the button's state follows the fields just set.
        // QAbstractButton::click does nothing on a disabled button, and the test would silently
        // skip the action.
        form.ApplyEnablingRules();
        form.findChild<QPushButton*>(QString::fromLatin1(name))->click();
    }

private slots:
    void init()
    {
        // QtTest calls init() before each test function and before each data row, so data-driven
        // rows never see another row's files.
        dir = std::make_unique<QTemporaryDir>();
        // The cache of detail pages of this test's runs only (the program's and the window's).
        qputenv("XDG_CACHE_HOME", QFile::encodeName(Path("cache")));
    }

    // The same credit file bytes and log lines as the window's download.
    void downloadAsTheWindow()
    {
        // Start is expected to return an empty string. Any other text it returns shows in the
        // failure message of this comparison.
        SampleServerProcess server;
        QCOMPARE(server.Start({}), QString());
        auto form = Window("window", server.BaseAddress());
        // The window gets the same call and password as the command-line run below, with its own
        // credit file path, so only the two outputs differ between them.
        Set(*form, "Edit1", "K1ABC");
        Set(*form, "Edit2", "s3cret pass&word");
        Set(*form, "Edit3", Path("window.adi"));
        Click(*form, "BitBtn1");

        // The settings hold no password. The run below sends it on standard input, ended by a
        // newline, as --password-stdin asks.
        const QString ini = Settings({"Call=K1ABC", "AdifFile=" + Path("cli.adi"),
                                      "LotwBaseAddress=" + server.BaseAddress()});
        const QByteArray settingsBefore = Bytes(ini);
        const Result run =
            Run({"download", "--settings", ini, "--password-stdin"}, "s3cret pass&word\n");
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        // The two runs must agree line by line, so any log line the command line adds or leaves
        // out shows as a difference.
        QCOMPARE(run.OutLines(), form->LogLines());
        QCOMPARE(run.OutLines().last(), QStringLiteral("Done"));
        // Both downloads hit the same server account, so their credit files must be
        // byte-identical.
        QCOMPARE(Bytes(Path("cli.adi")), Bytes(Path("window.adi")));
        QCOMPARE(Bytes(ini), settingsBefore); // the command line never saves its settings
    }

    void passwords_data()
    {
        // Each row sets the extra settings lines, whether --password-stdin is given, the bytes
        // sent on standard input, and the status and standard error expected.
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<bool>("fromStdin");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("err");
        // The sample server accepts other~pw for K2XYZ and rejects "wrong", as the statuses of
        // these rows show.
        QTest::newRow("standard input")
            << QStringList() << true << QByteArray("other~pw\n") << 0 << QByteArray();
        // Status 0 shows that the CR before the LF is not taken as part of the password and that
        // the second line is ignored.
        QTest::newRow("standard input, CR LF, no more lines read")
            << QStringList() << true << QByteArray("other~pw\r\nmore\n") << 0 << QByteArray();
        // Without --password-stdin, a Password key in the settings is still taken.
        QTest::newRow("older settings file's Password key")
            << QStringList{"Password=other~pw"} << false << QByteArray() << 0 << QByteArray();
        QTest::newRow("wrong password")
            << QStringList() << true << QByteArray("wrong\n") << 1
            << QByteArray("Login failed: Username/password incorrect\n");
        // --password-stdin with nothing on standard input fails before any login, with its own
        // message.
        QTest::newRow("empty standard input") << QStringList() << true << QByteArray() << 1
                                              << QByteArray("No password on standard input.\n");
        // Neither a stored password nor --password-stdin: the run refuses and names the option.
        QTest::newRow("none stored")
            << QStringList() << false << QByteArray() << 1
            << QByteArray("No password stored for this settings file: give --password-stdin.\n");
    }

    void passwords()
    {
        QFETCH(QStringList, settings);
        QFETCH(bool, fromStdin);
        QFETCH(QByteArray, input);
        QFETCH(int, status);
        QFETCH(QByteArray, err);
        SampleServerProcess server;
        QCOMPARE(server.Start({}), QString());
        const QString ini =
            Settings(settings + QStringList{"LotwBaseAddress=" + server.BaseAddress()});
        // --user gives the call, so the settings need no Call. --credit-file gives the output
        // path, whose existence is checked below.
        QStringList arguments{"download",      "--settings",       ini, "--user", "K2XYZ",
                              "--credit-file", Path("credits.adi")};
        if (fromStdin)
            arguments << "--password-stdin";
        const Result run = Run(arguments, input);
        QCOMPARE(run.err, err);
        QCOMPARE(run.status, status);
        // The credit file appears only on success: a refused or failed login writes nothing.
        QCOMPARE(QFile::exists(Path("credits.adi")), status == 0);
        // The accepted password must never be echoed to standard output.
        QVERIFY(!run.out.contains("other~pw"));
    }

    // Where standard output and standard error are one (a terminal, "2>&1"), the failed login
    // shows once: the log line says it. Apart, standard error has it too (above).
    void wrongPasswordShownOnce()
    {
        SampleServerProcess server;
        QCOMPARE(server.Start({}), QString());
        const QString ini = Settings({"Call=K2XYZ", "AdifFile=" + Path("credits.adi"),
                                      "LotwBaseAddress=" + server.BaseAddress()});
        QProcess process;
        // Merged mode sends standard error into the output channel, so Finish's
        // readAllStandardError is empty and OutLines holds both streams in the order written.
        process.setProcessChannelMode(QProcess::MergedChannels);
        Start(process, {"download", "--settings", ini, "--password-stdin"}, "wrong\n");
        const Result run = Finish(process);
        QCOMPARE(run.status, 1);
        // Exactly two lines. Had the error also gone to standard error, a third line with the
        // failure would follow.
        QCOMPARE(run.OutLines(), (QStringList{"Logging in to LotW...",
                                              "  Login failed: Username/password incorrect"}));
    }

    // Which DXCC account a download reads: --account over the settings' DxccAccount over 1. A
    // DxccAccount that is no account number ends the run before anything is sent.
    void dxccAccounts_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("arguments");
        // 0 marks a row that must fail before sending anything. Then no request is made and no
        // credit file is written.
        QTest::addColumn<int>("account"); // whose lists are asked for; 0: none
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("--account 2")
            << QStringList() << QStringList{"--account", "2"} << 2 << QByteArray();
        QTest::newRow("DxccAccount=2")
            << QStringList{"DxccAccount=2"} << QStringList() << 2 << QByteArray();
        QTest::newRow("--account over DxccAccount")
            << QStringList{"DxccAccount=5"} << QStringList{"--account", "2"} << 2 << QByteArray();
        // An unusable DxccAccount does not matter when --account is given.
        QTest::newRow("--account 1 over a DxccAccount that is no number")
            << QStringList{"DxccAccount=first"} << QStringList{"--account", "1"} << 1
            << QByteArray();
        // "2x" is refused as a whole: a number followed by other characters is not read as 2.
        QTest::newRow("DxccAccount that is no number")
            << QStringList{"DxccAccount=2x"} << QStringList() << 0
            << QByteArray("The setting DxccAccount=\"2x\" is not a DXCC account number (a whole "
                          "number of 1 or more).\n");
        // Zero is a whole number but below 1, so it is refused with the same message.
        QTest::newRow("DxccAccount=0") << QStringList{"DxccAccount=0"} << QStringList() << 0
                                       << QByteArray("The setting DxccAccount=\"0\" is not a DXCC "
                                                     "account number (a whole number of 1 or "
                                                     "more).\n");
    }

    void dxccAccounts()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, arguments);
        QFETCH(int, account);
        QFETCH(QByteArray, err);
        SampleServerProcess server;
        QCOMPARE(server.Start({}), QString());
        const QString ini = Settings(
            settings + QStringList{"Call=K1ABC", "LotwBaseAddress=" + server.BaseAddress()});
        // The password comes on standard input, and the credit file is named, so only the account
        // differs between rows.
        const Result run = Run(QStringList{"download", "--settings", ini, "--password-stdin",
                                           "--credit-file", Path("credits.adi")} +
                                   arguments,
                               "s3cret pass&word\n");
        QCOMPARE(run.err, err);
        // A refused account exits 1. Every other row must succeed.
        QCOMPARE(run.status, account == 0 ? 1 : 0);
        QByteArrayList lists;
        // Each recorded request is tab-separated, and the second field (index 1) is kept for those
        // that ask for an account credit list. value() gives an empty array where a request has no
        // such field.
        for (const QByteArray& request : server.Requests())
            if (request.contains("/lotwuser/accountcredits?"))
                lists << request.split('\t').value(1);
        if (account == 0) {
            // A refused account is caught before login: the server saw no request at all.
            QCOMPARE(server.Requests(), QByteArrayList());
            QVERIFY(!QFile::exists(Path("credits.adi")));
            return;
        }
        // The expected targets are account 1's with the account swapped. For account 2,
        // "&ac_acct=1&" becomes "&ac_acct=2&"; the ampersands on both sides make only a value of
        // exactly 1 match.
        QByteArrayList expected = CreditListTargets();
        for (QByteArray& target : expected)
            target.replace("&ac_acct=1&", "&ac_acct=" + QByteArray::number(account) + '&');
        QCOMPARE(lists, expected);
        // The sample server holds 3 credits for account 2 and 7 for account 1, so the count also
        // shows which account's lists were read.
        QVERIFY(run.OutLines().contains(account == 2 ? "3 credits found." : "7 credits found."));
    }

    // Each DXCC account has its own credit file: --account N (or the settings' DxccAccount)
    // takes account N's, unless --credit-file names one; the other files stay as they were.
    void accountCreditFiles_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("arguments");
        // Only this file may change; every other candidate must keep its old bytes.
        QTest::addColumn<QString>("written"); // the file the download writes
        // Account 1 writes the AdifFile of the settings, home.adi.
        QTest::newRow("account 1") << QStringList() << QStringList{"--account", "1"} << "home.adi";
        // Account 2 with no key of its own takes home.adi with "-account-2" before the extension:
        // home-account-2.adi.
        QTest::newRow("account 2 beside the first")
            << QStringList() << QStringList{"--account", "2"} << "home-account-2.adi";
        QTest::newRow("DxccAccount=2") << QStringList{"DxccAccount=2"} << QStringList()
                                       << "home-account-2.adi";
        // %1 is replaced with the test folder in the test, giving an absolute path.
        QTest::newRow("account 2 with its own key")
            << QStringList{"AdifFileAccount2=%1/kp4.adi"} << QStringList{"--account", "2"}
            << "kp4.adi";
        // --credit-file wins over the account's own key, so kp4.adi stays as it was.
        QTest::newRow("--credit-file over the account's")
            << QStringList{"AdifFileAccount2=%1/kp4.adi"}
            << QStringList{"--account", "2", "--credit-file", "%1/given.adi"} << "given.adi";
    }

    void accountCreditFiles()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, arguments);
        QFETCH(QString, written);
        SampleServerProcess server;
        QCOMPARE(server.Start({}), QString());
        // arg() fills %1 with the folder. Entries without %1, such as "--account", come back
        // unchanged.
        for (QString& line : settings)
            line = line.arg(dir->path());
        for (QString& argument : arguments)
            argument = argument.arg(dir->path());
        // Every candidate file starts as a bare header. A download that writes credits changes
        // exactly the file it chose, which the check below can then tell apart.
        const QByteArray older = "<EOH>\r\n";
        for (const char* name : {"home.adi", "home-account-2.adi", "kp4.adi", "given.adi"}) {
            QFile file(Path(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(older);
        }
        const QString ini =
            Settings(settings + QStringList{"Call=K1ABC", "AdifFile=" + Path("home.adi"),
                                            "LotwBaseAddress=" + server.BaseAddress()});
        const Result run =
            Run(QStringList{"download", "--settings", ini, "--password-stdin"} + arguments,
                "s3cret pass&word\n");
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        for (const char* name : {"home.adi", "home-account-2.adi", "kp4.adi", "given.adi"})
            QVERIFY2((Bytes(Path(name)) != older) == (written == QLatin1String(name)), name);
    }

    // Verify, write and plan take the account's credit file too.
    void checksTakeTheAccountsFile_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("missing");
        // verify without --account takes AdifFile itself.
        QTest::newRow("verify") << QStringList{"verify"} << "home.adi";
        QTest::newRow("verify --account 2")
            << QStringList{"verify", "--account", "2"} << "home-account-2.adi";
        // Account 3 follows the same naming as account 2: home-account-3.adi.
        QTest::newRow("write --account 3") << QStringList{"write", "--account", "3"}
                                           << "home-account-3.adi";
        QTest::newRow("plan --account 2")
            << QStringList{"plan", "--account", "2"} << "home-account-2.adi";
    }

    void checksTakeTheAccountsFile()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, missing);
        // None of the credit files exists, but the logbook does. Each command therefore fails on
        // the credit file, and its message reveals which path it derived.
        const QString ini = Settings({"AdifFile=" + Path("home.adi"), "LogbookFile=" + LogbookCopy("log.mdb")});
        const Result run = Run(arguments + QStringList{"--settings", ini});
        QCOMPARE(run.status, 1);
        // The message uses native separators, so the expected path is converted the same way.
        QCOMPARE(QString::fromUtf8(run.err),
                 "Credit file not found: " + QDir::toNativeSeparators(Path(missing)) + "\n");
    }

    // An account that LoTW does not have: one line says so, the download fails (status 1) and
    // the credit file stays as it was.
    void missingDxccAccount()
    {
        SampleServerProcess server;
        QCOMPARE(server.Start({}), QString());
        const QString ini = Settings({"Call=K1ABC", "LotwBaseAddress=" + server.BaseAddress()});
        // The file holds a bare header before the run, so any write by the failed download would
        // show.
        const QByteArray older = "<EOH>\r\n";
        QFile file(Path("kp4.adi"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(older);
        file.close();
        const Result run = Run({"download", "--settings", ini, "--password-stdin", "--account",
                                "3", "--credit-file", Path("kp4.adi")},
                               "s3cret pass&word\n");
        const QByteArray line = "LoTW has no DXCC account 3 for this user, or it could not be "
                                "read: no credit list was found.";
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, line + '\n');
        QVERIFY(run.OutLines().contains(QString::fromLatin1(line)));
        // The run reports one error only, and without the advice to run Download again, which
        // belongs to unread pages (see unreadPagesExitStatus).
        QCOMPARE(run.OutLines().filter("Error:").size(), 1);
        QCOMPARE(run.OutLines().filter("run Download again").size(), 0);
        // A failed download leaves the credit file as it was.
        QCOMPARE(Bytes(Path("kp4.adi")), older);
    }

    // The window's DXCC account field does what --account does.
    void windowDownloadsTheChosenAccount()
    {
        SampleServerProcess server;
        QCOMPARE(server.Start({}), QString());
        auto form = Window("window", server.BaseAddress());
        Set(*form, "Edit1", "K1ABC");
        Set(*form, "Edit2", "s3cret pass&word");
        // The field shows the chosen account's credit file: chosen first, then the file.
        form->findChild<QSpinBox*>("SpinEdit1")->setValue(2);
        Set(*form, "Edit3", Path("window.adi"));
        Click(*form, "BitBtn1");
        // Counted before the command-line run, so the requests after this index are the command
        // line's own.
        const qsizetype windowRequests = server.Requests().size();

        const QString ini = Settings({"Call=K1ABC", "LotwBaseAddress=" + server.BaseAddress()});
        const Result run = Run({"download", "--settings", ini, "--password-stdin", "--account", "2",
                                "--credit-file", Path("cli.adi")},
                               "s3cret pass&word\n");
        QCOMPARE(run.status, 0);
        // The window with account 2 and the command line with --account 2 log the same lines.
        QCOMPARE(run.OutLines(), form->LogLines());
        QVERIFY(form->LogLines().contains("3 credits found."));
        QCOMPARE(Bytes(Path("cli.adi")), Bytes(Path("window.adi")));
        const QByteArrayList requests = server.Requests();
        // The command line made exactly as many requests as the window did.
        QCOMPARE(requests.mid(windowRequests).size(), windowRequests);
        // Neither run asked anything of account 1.
        for (const QByteArray& request : requests)
            QVERIFY2(!request.contains("ac_acct=1"), request.constData());
    }

    // Verify and Write print the window's lines and change the same cells; credits that do
    // not match are a result, not an error.
    void reconcileAsTheWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("button");
        QTest::newRow("verify") << "verify"
                                << "BitBtn2";
        QTest::newRow("write") << "write"
                               << "BitBtn3";
    }

    void reconcileAsTheWindow()
    {
        QFETCH(QString, command);
        QFETCH(QString, button);
        SampleServerProcess server;
        // BuiltInSample gives credits that, against the fixture logbook, produce mismatches, so a
        // report file is written.
        QCOMPARE(server.Start({}, SampleServerProcess::DataSet::BuiltInSample), QString());
        const QString credits = Path("credits.adi");
        const QString ini = Settings(
            {"Call=K1ABC", "AdifFile=" + credits, "LotwBaseAddress=" + server.BaseAddress()});
        // Downloads the credit file once. The window and the command line then reconcile the same
        // file.
        QCOMPARE(
            Run({"download", "--settings", ini, "--password-stdin"}, "s3cret pass&word\n").status,
            0);

        // Two copies of the same fixture let the window and the command line each change their own
        // logbook.
        const QString windowLog = LogbookCopy("window.mdb");
        const QString cliLog = LogbookCopy("cli.mdb");
        // Both copies start from the same bytes, so one snapshot is the baseline for both.
        const LogbookExport before = LogbookExport::Read(windowLog);
        QVERIFY(before.ok);
        auto form = Window("window", server.BaseAddress());
        Set(*form, "Edit3", credits);
        Set(*form, "Edit4", windowLog);
        Click(*form, qPrintable(button));

        // The report is written next to the credit file, with a name taken from it.
        const auto readReport = [&] {
            QFile file(Path("credits-mismatches.csv"));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray windowReport = readReport();
        QVERIFY(!windowReport.isEmpty());
        // Removing the window's report means the command-line run must write it again. Otherwise
        // the comparison below could pass on the window's own file.
        QVERIFY(QFile::remove(Path("credits-mismatches.csv")));

        const Result run = Run({command, "--settings", ini, "--logbook", cliLog});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        QStringList expected = form->LogLines();
        // The window's log names its logbook path. Swapping in the command line's path lets the
        // lines compare exactly.
        expected.replaceInStrings(QDir::toNativeSeparators(windowLog),
                                  QDir::toNativeSeparators(cliLog));
        QCOMPARE(run.OutLines(), expected);
        // The report's line, then the one about QSO 22, which the sample credits by LoTW only
        // while the fixture marks it V as card too.
        QCOMPARE(run.OutLines().last(),
                 QStringLiteral("1 QSO is marked as credited in the logbook, but no credit of the "
                                "file matches it."));
        // The report's "Details of" line is second to last, just before the marked-QSO line
        // checked above.
        const qsizetype reportLine = expected.size() - 2;
        QVERIFY(expected.at(reportLine).startsWith(QStringLiteral("Details of ")));
        QCOMPARE(readReport(), windowReport);
        // Verify must change no cells and Write must change some, and the cells changed must match
        // the window's.
        const QStringList changed = LogbookExport::Differences(before, LogbookExport::Read(cliLog));
        QCOMPARE(changed, LogbookExport::Differences(before, LogbookExport::Read(windowLog)));
        QCOMPARE(changed.isEmpty(), command == QLatin1String("verify"));

        // --no-report: the same lines without the report's, and the report left alone (on a
        // logbook as it was, for a Write).
        QVERIFY(QFile::remove(Path("credits-mismatches.csv")));
        // A fresh copy, so a Write acts on an untouched logbook and prints the same lines as the
        // first run.
        const QString quietLog = LogbookCopy("quiet.mdb");
        expected.replaceInStrings(QDir::toNativeSeparators(cliLog),
                                  QDir::toNativeSeparators(quietLog));
        const Result quiet =
            Run({command, "--settings", ini, "--logbook", quietLog, "--no-report"});
        QCOMPARE(quiet.status, 0);
        // Drops only the "Details of" line. Every other line must be the same with --no-report.
        expected.removeAt(reportLine);
        QCOMPARE(quiet.OutLines(), expected);
        QVERIFY(!QFile::exists(Path("credits-mismatches.csv")));
    }

    // link and unlink on the credit of a line; verify and write then take the link, and
    // --no-links prints what a run without the links file prints.
    void linkAndUnlink()
    {
        const QString credits = Path("credits.adi");
        const QString links = Path("credits-links.csv");
        // SP9XYZ 80m SSB 2020-02-02 02:02 is QSO 16 of the fixture; DL1ABC 40m CW QSO 15.
        const QByteArray notInLog = "<CALL:6>SP9XYZ<QSO_DATE:8>20200202<TIME_ON:6>020200"
                                    "<BAND:3>80m<MODE:3>USB<DXCC:3>269<LOTW_QSL_RCVD:1>V"
                                    "<CREDIT_GRANTED:4>DXCC<EOR>";
        const QByteArray exact = "<CALL:6>DL1ABC<QSO_DATE:8>20210704<TIME_ON:6>060700"
                                 "<BAND:3>40m<MODE:2>CW<DXCC:3>230<LOTW_QSL_RCVD:1>V"
                                 "<CREDIT_GRANTED:4>DXCC<EOR>";
        QFile file(credits);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<EOH>\r\n" + notInLog + "\r\n" + exact + "\r\n");
        file.close();
        const QString logbook = LogbookCopy("log.mdb");
        const LogbookExport before = LogbookExport::Read(logbook);
        const QString ini = Settings({"AdifFile=" + credits, "LogbookFile=" + logbook});
        const QStringList common{"--settings", ini, "--no-report"};

        // The baseline before any link. A verify alone must not create the links file.
        const Result today = Run(QStringList{"verify"} + common);
        QCOMPARE(today.status, 0);
        QVERIFY(!QFile::exists(links));

        const Result linked = Run(QStringList{"link", "2", "16"} + common);
        QCOMPARE(linked.err, QByteArray());
        QCOMPARE(linked.status, 0);
        QCOMPARE(linked.out, QByteArray("The credit on line 2 is linked by hand to QSO 16.\n"));
        const QByteArray linksBytes = Bytes(links);
        // The links file must hold exactly a header and one row. The row keys the link by the
        // credit's full record text, not its line number, followed by the QSO number and a UTC
        // timestamp.
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(
                                        "record line,QSO number,linked \\(UTC\\)\r\n" +
                                        QRegularExpression::escape(QString::fromLatin1(notInLog)) +
                                        ",16,\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\r\n"))
                     .match(QString::fromUtf8(linksBytes))
                     .hasMatch(),
                 linksBytes.constData());

        const Result verify = Run(QStringList{"verify"} + common);
        QCOMPARE(verify.status, 0);
        // mid(3) skips the first three lines; the rest is compared whole.
        QCOMPARE(verify.OutLines().mid(3),
                 QStringList({"lnk: QSO 16 chosen by hand: " + QString::fromLatin1(notInLog),
                              "1 credit was linked by hand.", "",
                              "2 ADIF lines processed, 2 QSO's verified, 0 errors, 0 warnings.",
                              MarkedLine(1)}));
        // --no-links must give output byte-identical to the run before the link existed.
        const Result noLinks = Run(QStringList{"verify", "--no-links"} + common);
        QCOMPARE(noLinks.out, today.out);
        QCOMPARE(noLinks.status, 0);

        // Errors: exit status 1, one line, nothing written.
        const QList<std::pair<QStringList, QByteArray>> refused = {
            {{"link", "1", "16"},
             "Line 1 of the credit file is no credit: the credits are on "
             "lines 2 to 3.\n"},
            {{"link", "4", "16"},
             "Line 4 of the credit file is no credit: the credits are on "
             "lines 2 to 3.\n"},
            {{"link", "2", "999"}, "The logbook has no QSO 999.\n"},
            {{"link", "2", "17"}, "QSO 17 is with JA1ABC, not with SP9XYZ of the credit.\n"},
            // Line 3 matches QSO 15 exactly: linked to it or to any other, nothing would change.
            {{"link", "3", "15"},
             "The credit on line 3 matches QSO 15 exactly; no link is needed.\n"},
            {{"link", "3", "16"},
             "The credit on line 3 matches QSO 15 exactly; no link is needed.\n"},
            {{"unlink", "3"}, "The credit on line 3 is not linked by hand.\n"},
            {{"link", "2", "16", "--logbook", Path("none.mdb")},
             "Logbook not found: " + QDir::toNativeSeparators(Path("none.mdb")).toUtf8() + "\n"},
        };
        // A snapshot of the folder's entries. A refused command that created any file, such as a
        // backup or a report, would change it.
        const QStringList entries =
            QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // Every refused command must exit 1, print nothing on standard output, leave the links
        // file as it was, and add no file.
        for (const auto& [arguments, err] : refused) {
            const Result run = Run(arguments + common);
            QCOMPARE(run.err, err);
            QCOMPARE(run.status, 1);
            QCOMPARE(run.out, QByteArray());
            QCOMPARE(Bytes(links), linksBytes);
            QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entries);
        }

        // Write marks the linked QSO and the exact match, nothing else.
        const Result write = Run(QStringList{"write"} + common);
        QCOMPARE(write.status, 0);
        QVERIFY(write.OutLines().contains("lnk: QSO 16 chosen by hand: " +
                                          QString::fromLatin1(notInLog)));
        // Only the two LoTW columns change: QSO 15 from the exact credit and QSO 16 from the link.
        QCOMPARE(LogbookExport::Differences(before, LogbookExport::Read(logbook)),
                 QStringList({"15/APP_DXKeeper_LotW_QSL_RCVD: N -> V",
                              "16/APP_DXKeeper_LotW_QSL_RCVD: N -> V"}));

        const Result unlinked = Run(QStringList{"unlink", "2"} + common);
        QCOMPARE(unlinked.err, QByteArray());
        QCOMPARE(unlinked.status, 0);
        QCOMPARE(unlinked.out, QByteArray("The credit on line 2 is no longer linked by hand.\n"));
        // Removing the last link leaves a header-only file rather than deleting it.
        QCOMPARE(Bytes(links), QByteArray("record line,QSO number,linked (UTC)\r\n"));
        // QSO 16 is marked now, and no credit matches it without its link.
        const Result after = Run(QStringList{"verify"} + common);
        // Every line but the last matches the run before the link.
        QCOMPARE(after.OutLines().mid(0, after.OutLines().size() - 1),
                 today.OutLines().mid(0, today.OutLines().size() - 1));
        // Now two marked QSOs have no matching credit.
        QCOMPARE(after.OutLines().last(), MarkedLine(2));
    }

    // unmarks, unmark and unmark --undo; what is refused writes nothing; write then takes the
    // marks back.
    void unmarkCommands()
    {
        // DL1ABC 40m CW is QSO 15; QSO 22 (ZL2ABC) holds V in both columns, no credit for it.
        WriteCredits("credits.adi", {Credit("DL1ABC", "20210704", "060700", "40m", "CW")});
        // One copy serves the whole test, so the unmark requests and the final write act on the
        // same logbook.
        const QString logbook = LogbookCopy("log.mdb");
        const LogbookExport before = LogbookExport::Read(logbook);
        const QString ini = Settings({"AdifFile=" + Path("credits.adi"), "LogbookFile=" + logbook});
        const QStringList common{"--settings", ini};
        // Pending unmark requests are kept next to the credit file.
        const QString unmarks = Path("credits-unmarks.csv");

        // Nothing is pending at the start, and the command says so on standard output.
        QCOMPARE(Run(QStringList{"unmarks"} + common).out,
                 QByteArray("No QSO is to be unmarked.\n"));
        const Result asked = Run(QStringList{"unmark", "22"} + common);
        QCOMPARE(asked.err, QByteArray());
        QCOMPARE(asked.status, 0);
        QCOMPARE(asked.out, QByteArray("QSO 22 will be unmarked at the next Write: its V becomes Y "
                                       "(confirmed, not credited).\n"));
        const Result listed = Run(QStringList{"unmarks"} + common);
        // The listing gives the QSO, its call, date, time, band and mode, which columns hold V,
        // and when the unmark was asked, in UTC.
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(
                                        "QSO 22: ZL2ABC 2023-01-15 14:30:00 20m SSB, marked V as "
                                        "card and LoTW \\(asked for "
                                        "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\\)\n"))
                     .match(QString::fromUtf8(listed.out))
                     .hasMatch(),
                 listed.out.constData());
        // Taken so the refused requests below can be checked to leave the file byte for byte as it
        // was.
        const QByteArray unmarksBytes = Bytes(unmarks);

        const QList<std::pair<QStringList, QByteArray>> refused = {
            {{"unmark", "999"}, "The logbook has no QSO 999.\n"},
            {{"unmark", "16"}, "QSO 16 is not marked as credited: neither QSL_Rcvd nor "
                               "APP_DXKeeper_LotW_QSL_RCVD holds V.\n"},
            {{"unmark", "--undo", "15"}, "QSO 15 is not to be unmarked.\n"},
        };
        for (const auto& [arguments, err] : refused) {
            const Result run = Run(arguments + common);
            QCOMPARE(run.err, err);
            QCOMPARE(run.status, 1);
            QCOMPARE(Bytes(unmarks), unmarksBytes);
        }
        // A QSO number that is not a number, and --undo on a command that does not take it, are
        // usage errors with status 2, like an unknown option.
        QCOMPARE(Run(QStringList{"unmark", "x"} + common).status, 2);
        QCOMPARE(Run(QStringList{"verify", "--undo"} + common).status, 2);

        // Undoing the only pending request removes the file rather than leaving it empty.
        QCOMPARE(Run(QStringList{"unmark", "--undo", "22"} + common).out,
                 QByteArray("QSO 22 is no longer to be unmarked.\n"));
        QVERIFY(!QFile::exists(unmarks));
        // Asked again, so the write below has a request to apply.
        QCOMPARE(Run(QStringList{"unmark", "22"} + common).status, 0);

        // The write marks QSO 15 from its credit and sets QSO 22 back in both columns. The unmark
        // is counted separately from the QSOs updated.
        const Result write = Run(QStringList{"write", "--no-report"} + common);
        QCOMPARE(write.status, 0);
        QVERIFY(write.OutLines().contains(
            "unm: QSO 22 set back from V to Y (card and LoTW): ZL2ABC 2023-01-15 14:30:00 20m SSB"));
        QVERIFY(write.OutLines().contains(
            "1 QSO was marked now; 0 were confirmed already; 1 was unmarked."));
        QCOMPARE(write.OutLines().last(),
                 QStringLiteral("1 ADIF lines processed, 1 QSO's updated, 0 errors, 0 warnings."));
        // Applied requests are removed, so the file is gone after the write.
        QVERIFY(!QFile::exists(unmarks));
        // Exactly three cells change: QSO 15's LoTW column, and both columns of QSO 22 from V to
        // Y.
        QCOMPARE(LogbookExport::Differences(before, LogbookExport::Read(logbook)),
                 QStringList({"15/APP_DXKeeper_LotW_QSL_RCVD: N -> V",
                              "22/QSL_Rcvd: V -> Y", "22/APP_DXKeeper_LotW_QSL_RCVD: V -> Y"}));
        // QSO 15 is marked now, and its credit matches it.
        const Result matched = Run(QStringList{"unmark", "15"} + common);
        // A QSO that a credit matches cannot be unmarked; the request is refused and nothing is
        // recorded.
        QCOMPARE(matched.err, QByteArray("A credit of the file matches QSO 15: its credit mark stays.\n"));
        QCOMPARE(matched.status, 1);
        QVERIFY(!QFile::exists(unmarks));
    }

    // A new download that writes the same credits keeps their links: the record line is the
    // key, wherever the line lies.
    void linkKeptAcrossDownload()
    {
        SampleServerProcess server;
        QCOMPARE(server.Start({}, SampleServerProcess::DataSet::BuiltInSample), QString());
        const QString credits = Path("credits.adi");
        const QString ini =
            Settings({"Call=K1ABC", "AdifFile=" + credits, "LogbookFile=" + LogbookCopy("log.mdb"),
                      "LotwBaseAddress=" + server.BaseAddress()});
        const QStringList download{"download", "--settings", ini, "--password-stdin"};
        QCOMPARE(Run(download, "s3cret pass&word\n").status, 0);
        // Split at '\n'. Index i is line i + 1, the 1-based numbering the link command takes.
        const QByteArrayList lines = Bytes(credits).split('\n');
        qsizetype line = 0;
        // The loop stops at the first DL1ABC line, because line is no longer 0.
        for (qsizetype i = 0; i < lines.size() && line == 0; ++i)
            if (lines[i].contains("DL1ABC"))
                line = i + 1;
        // More than 1 shows a line was found and that it is not the header.
        QVERIFY(line > 1);
        // trimmed() drops the CR that splitting CR LF lines at '\n' leaves behind.
        const QString record = QString::fromLatin1(lines[line - 1].trimmed());
        // No --logbook is needed: the settings name the logbook through LogbookFile.
        QCOMPARE(Run({"link", QString::number(line), "15", "--settings", ini}).status, 0);
        // --full rewrites the credit file with every detail page loaded again, so the DL1ABC
        // record may land on another line.
        QCOMPARE(Run(download + QStringList{"--full"}, "s3cret pass&word\n").status, 0);
        // The same record text must come back, or the link could not match it again.
        QVERIFY(Bytes(credits).contains(record.toLatin1()));
        const Result verify = Run({"verify", "--settings", ini});
        QCOMPARE(verify.status, 0);
        // The link still applies after the new download, keyed by the record text.
        QVERIFY2(verify.OutLines().contains("lnk: QSO 15 chosen by hand: " + record),
                 verify.out.constData());
        QVERIFY(verify.OutLines().contains("1 credit was linked by hand."));
    }

    // One line naming what is wrong, and nothing written.
    void badInputs_data()
    {
        QTest::addColumn<QStringList>("arguments"); // %D: the test's folder
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");
        // No settings file exists at that path.
        QTest::newRow("settings file not found")
            << QStringList{"verify", "--settings", "%D/none.ini"} << 1
            << "Settings file not found: %D/none.ini\n";
        // folder.ini is a folder that badInputs creates, so reading it as settings fails.
        QTest::newRow("settings file unreadable")
            << QStringList{"verify", "--settings", "%D/folder.ini"} << 1
            << "Cannot read the settings file: %D/folder.ini\n";
        QTest::newRow("credit file not found")
            << QStringList{"verify", "--settings", "%D/cli.ini", "--credit-file", "%D/none.adi"}
            << 1 << "Credit file not found: %D/none.adi\n";
        QTest::newRow("logbook not found")
            << QStringList{"write", "--settings", "%D/cli.ini", "--logbook", "%D/none.mdb"} << 1
            << "Logbook not found: %D/none.mdb\n";
        QTest::newRow("credit file is a folder")
            << QStringList{"verify", "--settings", "%D/cli.ini", "--credit-file", "%D/folder.ini"}
            << 1 << "%D/folder.ini is a folder, not a credit file\n";
        QTest::newRow("logbook is a folder")
            << QStringList{"write", "--settings", "%D/cli.ini", "--logbook", "%D/folder.ini"} << 1
            << "%D/folder.ini is a folder, not a logbook file\n";
        QTest::newRow("plan: logbook is a folder")
            << QStringList{"plan", "--settings", "%D/cli.ini", "--logbook", "%D/folder.ini"} << 1
            << "%D/folder.ini is a folder, not a logbook file\n";
        QTest::newRow("link: logbook is a folder")
            << QStringList{"link",       "2",         "16",           "--settings",
                           "%D/cli.ini", "--logbook", "%D/folder.ini"}
            << 1 << "%D/folder.ini is a folder, not a logbook file\n";
        QTest::newRow("plan: logbook not found")
            << QStringList{"plan", "--settings", "%D/cli.ini", "--logbook", "%D/none.mdb"} << 1
            << "Logbook not found: %D/none.mdb\n";
        QTest::newRow("progress: logbook not found")
            << QStringList{"progress", "--settings", "%D/cli.ini", "--logbook", "%D/none.mdb"} << 1
            << "Logbook not found: %D/none.mdb\n";
        // The settings file given as a logbook. err is empty, so only the single line on standard
        // error is checked, not its text.
        QTest::newRow("progress: broken logbook")
            << QStringList{"progress", "--settings", "%D/cli.ini", "--logbook", "%D/cli.ini"} << 1
            << "";
        // cli.ini names only AdifFile, so without --logbook there is no logbook at all.
        QTest::newRow("no logbook")
            << QStringList{"write", "--settings", "%D/cli.ini"} << 1
            << "No logbook: give --logbook or set LogbookFile in the settings file.\n";
        // cli.ini has no Call and no --user is given, so the download stops before logging in.
        QTest::newRow("no user")
            << QStringList{"download", "--settings", "%D/cli.ini", "--password-stdin"} << 1
            << "No LoTW user name: give --user or set Call in the settings file.\n";
        QTest::newRow("broken logbook")
            << QStringList{"write", "--settings", "%D/cli.ini", "--logbook", "%D/cli.ini"} << 1
            << "";
        // An unknown option is a usage error: status 2.
        QTest::newRow("bad option") << QStringList{"write", "--settings", "%D/cli.ini", "--fast"}
                                    << 2 << "Unknown option 'fast'.\n";
    }

    void badInputs()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, err);
        // The folder given as a settings file, a credit file and a logbook in the rows above.
        QDir(dir->path()).mkdir("folder.ini");
        // An existing credit file with only a header, so rows that do not name one get past the
        // credit file check.
        QFile credits(Path("credits.adi"));
        credits.open(QIODevice::WriteOnly);
        credits.write("<EOH>\r\n");
        credits.close();
        const QString ini = Settings({"AdifFile=" + Path("credits.adi")});
        const QByteArray settingsBefore = Bytes(ini);
        // A snapshot of the folder before the run. The run must add or remove no entry.
        const QStringList before =
            QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // %D becomes the folder's path. The expected text is filled in the same way below and
        // converted to native separators, as the program prints paths.
        arguments.replaceInStrings("%D", dir->path());

        // The password on standard input serves the download row, which still fails for lack of a
        // user.
        const Result run = Run(arguments, "pw\n");
        QCOMPARE(run.status, status);
        // Every row writes exactly one line on standard error, including the rows whose text is
        // not compared.
        QCOMPARE(run.err.count('\n'), 1);
        if (!err.isEmpty())
            QCOMPARE(QString::fromUtf8(run.err),
                     QDir::toNativeSeparators(QString(err).replace("%D", dir->path())));
        QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        // No command, failed or not, saves its settings.
        QCOMPARE(Bytes(ini), settingsBefore);
    }

    // A credit file without any ADIF record: the run's own lines and error as for any file, then
    // the line that asks whether it is the right file, and exit status 1.
    void noCreditRecord_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("summary"); // none after an error
        QTest::addColumn<QString>("err");     // %F: the credit file
        QTest::addColumn<int>("status");
        // The summary of a file with nothing in it.
        const QString none = QStringLiteral("0 ADIF lines processed, 0 QSO's verified, 0 errors, "
                                            "0 warnings.");
        // %F is filled with the credit file's native path in the test.
        const QString question =
            QStringLiteral("No credit record in %F: is it the credit file that Download writes?\n");
        QTest::newRow("empty file") << "verify" << QByteArray() << none << question << 1;
        // One line of text gives the same summary and question as an empty file.
        QTest::newRow("one line of text")
            << "verify" << QByteArray("Dear OM, thanks for the QSO\r\n") << none << question << 1;
        // Two lines of text stop the run with "Range check error" before any summary, and the
        // question still follows.
        QTest::newRow("two lines of text, Write")
            << "write" << QByteArray("hello\r\nworld\r\n") << QString()
            << "Range check error\n" + question << 1;
        QTest::newRow("two long lines of text")
            << "verify" << QByteArray("Dear OM,\r\nthanks for the QSO\r\n") << QString()
            << "Range check error\n" + question << 1;
        // A bare header is a download without credits: no question, and status 0.
        QTest::newRow("the header alone: a download without credits")
            << "verify" << QByteArray("<EOH>\r\n") << none << QString() << 0;
        // Lower-case tags and the band "20M" still count as one record.
        QTest::newRow("a record in lower case")
            << "verify"
            << QByteArray("<EOH>\r\n<call:4>W1AW<qso_date:8>20230115<band:3>20M<mode:3>SSB"
                          "<dxcc:3>291<lotw_qsl_rcvd:1>V<eor>\r\n")
            << "1 ADIF lines processed, 1 QSO's verified, 0 errors, 0 warnings." << QString() << 0;
    }

    void noCreditRecord()
    {
        QFETCH(QString, job);
        QFETCH(QByteArray, content);
        QFETCH(QString, summary);
        QFETCH(QString, err);
        QFETCH(int, status);
        const QString credits = Path("credits.adi");
        QFile file(credits);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        const QString logbook = LogbookCopy("log.mdb");
        // Neither job may change the logbook in any row, whether or not it found records.
        const QByteArray before = Bytes(logbook);
        const Result run =
            Run({job, "--settings", Settings({"AdifFile=" + credits, "LogbookFile=" + logbook})});
        QCOMPARE(QString::fromUtf8(run.err),
                 QString(err).replace("%F", QDir::toNativeSeparators(credits)));
        QCOMPARE(run.status, status);
        const QStringList out = run.OutLines();
        // value(0) gives an empty string when there is no output, so the comparison fails instead
        // of crashing. The first line names the job.
        QCOMPARE(out.value(0),
                 job == "write"
                     ? QStringLiteral("Writing credit data to the DxKeeper database...")
                     : QStringLiteral("Comparing credit data to the DxKeeper database..."));
        // The summary, where there is one (the marked-QSO line of the logbook may follow it).
        const QStringList summaries = out.filter(QStringLiteral(" ADIF lines processed, "));
        QCOMPARE(summaries, summary.isEmpty() ? QStringList() : QStringList{summary});
        QCOMPARE(Bytes(logbook), before);
    }

    // plan: the log of the plan, its summary and file, exit status 0 also with nothing to submit.
    void plan()
    {
        // PlanFixture::Make builds the plan's logbook in the test folder and returns its path.
        const QString logbook = PlanFixture::Make(*dir);
        WriteCredits("credits.adi", {"<CALL:4>W1AW<QSO_DATE:8>20230115<TIME_ON:6>000000<BAND:3>"
                                     "20M<MODE:3>SSB<DXCC:3>291<LOTW_QSL_RCVD:1>V"
                                     "<CREDIT_GRANTED:4>DXCC<EOR>"});
        const QString ini = Settings({"AdifFile=" + Path("credits.adi"), "LogbookFile=" + logbook});
        // plan only reads the logbook, which is checked at the end.
        const QByteArray before = Bytes(logbook);
        const Result run = Run({"plan", "--settings", ini});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QByteArray());
        const QStringList lines = run.OutLines();
        // The first four lines: the opening line, two blank lines and the warning about QSOs
        // without an entity.
        QCOMPARE(lines.mid(0, 4),
                 (QStringList{"Looking for confirmed QSOs of the DXKeeper database that would add "
                              "credits...",
                              "", "",
                              "wrn: 2 confirmed QSOs have no DXCC entity (DXCCID) and were not "
                              "planned."}));
        QCOMPARE(lines.value(4), QStringLiteral("  DXCC-M"));
        // The last two lines are the plan's summary and the path of the plan file written next to
        // the credit file.
        QCOMPARE(
            lines.mid(lines.size() - 2),
            (QStringList{"8 QSOs confirmed but not credited would add 25 credits: 5 new "
                         "entities, 7 band slots, 6 mode slots, 6 Challenge slots.",
                         "The plan: " + QDir::toNativeSeparators(Path("credits-to-submit.csv"))}));
        QCOMPARE(Bytes(Path("credits-to-submit.csv")).count("\r\n"), 26);
        // plan leaves the logbook's bytes unchanged.
        QCOMPARE(Bytes(logbook), before);

        // The small fixture's confirmed QSOs have no DXCCID: nothing to submit is no error.
        QFile empty(Path("empty.adi"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.write("<EOH>\r\n");
        empty.close();
        // --credit-file and --logbook take the place of the settings' files for this run only.
        const Result none = Run({"plan", "--settings", ini, "--credit-file", Path("empty.adi"),
                                 "--logbook", LogbookCopy("small.mdb")});
        QCOMPARE(none.status, 0);
        // mid(size - 2, 1) takes only the line before the last. With 10 lines, that is index 8.
        QCOMPARE(none.OutLines().mid(none.OutLines().size() - 2, 1),
                 QStringList{"Nothing to submit: every confirmed QSO is credited or fills no new "
                             "slot."});
    }

    // progress: the totals on standard output, the page and the CSV beside the credit file.
    void progress()
    {
        // ProgressFixture builds both the logbook and the credit file in the test folder.
        const QString logbook = ProgressFixture::MakeLogbook(*dir);
        const QString credits = ProgressFixture::MakeCredits(*dir);
        const QString ini = Settings({"AdifFile=" + credits, "LogbookFile=" + logbook});
        const QByteArray before = Bytes(logbook);
        const Result run = Run({"progress", "--settings", ini});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QByteArray());
        const QStringList lines = run.OutLines();
        // The totals line. The whole output is shown when it is missing.
        QVERIFY2(lines.contains("DXCC progress: 10 current and 1 deleted entities"),
                 qPrintable(lines.join(u'\n')));
        QVERIFY(lines.contains("Challenge (160 to 6 m, current entities): 3 credited; the "
                               "confirmed QSOs not credited would add 5."));
        QCOMPARE(lines.mid(lines.size() - 2),
                 (QStringList{"The matrix: " +
                                  QDir::toNativeSeparators(Path("credits-progress.html")),
                              "As CSV: " + QDir::toNativeSeparators(Path("credits-progress.csv"))}));
        // The CSV starts with its header row, then one row per entity. Entity 1 comes first here.
        QVERIFY(Bytes(Path("credits-progress.csv"))
                    .startsWith("entity,name,deleted,Mixed,CW,Phone,Digital,160M,80M,40M,30M,20M,"
                                "17M,15M,12M,10M,6M,2M,SAT\r\n1,CANADA,,C,,C,"));
        QVERIFY(Bytes(Path("credits-progress.html")).startsWith("<!DOCTYPE html>"));
        // progress only reads the logbook.
        QCOMPARE(Bytes(logbook), before);
    }

    // Two `write` runs on one logbook, started together, each with half of the credits: one
    // waits for the other, and the file holds the marks of both.
    void twoWrites()
    {
        const QString logbook = LogbookCopy("log.mdb");
        const LogbookExport before = LogbookExport::Read(logbook);
        QVERIFY(before.ok);
        // The two halves name four different QSOs, so lost marks from either run would show in the
        // differences below.
        WriteCredits("first.adi", {Credit("DL1ABC", "20210704", "060700", "40m", "CW"),
                                   Credit("UA3ABC", "20180509", "090000", "20m", "SSB")});
        WriteCredits("second.adi", {Credit("SP9XYZ", "20200202", "020200", "80m", "SSB"),
                                    Credit("9A1A", "20160101", "000000", "20m", "RTTY")});
        // An empty settings file: every file is given by option.
        const QString ini = Settings({});
        QProcess first;
        QProcess second;
        // Both processes are started before either is waited on, so their writes overlap.
        for (auto [process, credits] :
             {std::pair(&first, "first.adi"), std::pair(&second, "second.adi")})
            Start(*process,
                  {"write", "--settings", ini, "--credit-file", Path(credits), "--logbook", logbook,
                   "--no-report"},
                  {});
        // Each run must succeed and report its own two updates.
        for (QProcess* process : {&first, &second}) {
            const Result run = Finish(*process);
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(run.status, 0);
            QVERIFY(run.OutLines().contains(
                "2 ADIF lines processed, 2 QSO's updated, 0 errors, 0 warnings."));
        }
        const QString mark = QStringLiteral("/APP_DXKeeper_LotW_QSL_RCVD: N -> V");
        // All four QSOs are marked, so neither write undid the other's changes.
        QCOMPARE(LogbookExport::Differences(before, LogbookExport::Read(logbook)),
                 QStringList({"15" + mark, "16" + mark, "18" + mark, "20" + mark}));
        // No .journal file is left next to the logbook after both runs.
        QVERIFY(!QFile::exists(logbook + ".journal"));
    }

    // A `write` that finds the logbook held by another run of the program waits for it: it
    // runs when the other ends within the wait, and otherwise exits 1 having changed nothing.
    void writeWhileLocked_data()
    {
        QTest::addColumn<bool>("released");
        QTest::addColumn<int>("msPerSecond"); // of the wait's 30 seconds
        // 1000 ms per second makes the wait last its full 30 seconds.
        QTest::newRow("the other run ends during the wait") << true << 1000;
        // 1 ms per second turns the 30-second wait into about 30 ms (30 × 1), so the wait ends
        // while the lock is still held.
        QTest::newRow("the other run outlasts the wait") << false << 1;
    }

    void writeWhileLocked()
    {
        QFETCH(bool, released);
        QFETCH(int, msPerSecond);
        const QString logbook = LogbookCopy("log.mdb");
        const QByteArray original = Bytes(logbook);
        const LogbookExport before = LogbookExport::Read(logbook);
        QVERIFY(before.ok);
        WriteCredits("credits.adi", {Credit("DL1ABC", "20210704", "060700", "40m", "CW")});
        const QString ini = Settings({"LogbookWaitMsPerSecond=" + QString::number(msPerSecond)});
        // Held in an optional so the lock can be given up mid-test with reset().
        std::optional<LogbookLock> other;
        // The test itself holds the logbook exclusively for as long as `other` lives.
        other.emplace(logbook, FileLock::Mode::Exclusive, LogbookWait{});

        QProcess process;
        Start(process,
              {"write", "--settings", ini, "--credit-file", Path("credits.adi"), "--logbook",
               logbook, "--no-report"},
              {});
        QByteArray out;
        if (released) {
            // Output is gathered until the waiting notice shows, and only then is the lock
            // released. Releasing earlier could let the write run without waiting, and the opening
            // lines would not match.
            QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput())
                                         .contains(LogbookLock::WaitingNotice().toLatin1()),
                                     60000);
            other.reset();
        }
        Result run = Finish(process);
        // The bytes read during the wait are no longer in the process's buffer, so they are put
        // back in front. They pass through ConsoleText like the rest.
        run.out.prepend(HostTool::ConsoleText(out));
        const QStringList opening = {"Writing credit data to the DxKeeper database...", "", "",
                                     LogbookLock::WaitingNotice()};
        // Both cases open with the same four lines, the notice last.
        QCOMPARE(run.OutLines().mid(0, opening.size()), opening);
        if (released) {
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(run.status, 0);
            // Once the lock is free, the write backs up the logbook and marks QSO 15.
            QCOMPARE(
                run.OutLines().mid(opening.size()),
                QStringList({"Backup: " + QDir::toNativeSeparators(logbook + ".bak"),
                             "1 QSO was marked now; 0 were confirmed already.", "",
                             "1 ADIF lines processed, 1 QSO's updated, 0 errors, 0 warnings.",
                             MarkedLine(1)}));
            QCOMPARE(LogbookExport::Differences(before, LogbookExport::Read(logbook)),
                     QStringList{"15/APP_DXKeeper_LotW_QSL_RCVD: N -> V"});
        } else {
            // When the wait runs out, the error names the busy logbook and the run exits 1.
            QCOMPARE(QString::fromUtf8(run.err), LogbookLock::BusyError(logbook) + "\n");
            QCOMPARE(run.status, 1);
            // Nothing is printed after the notice.
            QCOMPARE(run.OutLines(), opening);
            // Unchanged bytes and no backup: the run gave up before touching the logbook.
            QVERIFY(Bytes(logbook) == original);
            QVERIFY(!QFile::exists(logbook + ".bak"));
        }
    }

    void helpAndVersion()
    {
        const Result help = Run({"--help"});
        QCOMPARE(help.status, 0);
        // Usage text goes to standard output with status 0.
        QVERIFY(help.out.startsWith("Usage: "));
        QVERIFY(help.out.contains("--password-stdin"));
        const Result version = Run({"--version"});
        QCOMPARE(version.status, 0);
        // The version line is built from the same DXCC_VERSION macro the test is compiled with.
        QCOMPARE(version.out, QByteArray("DXCC Credits " DXCC_VERSION "\n"));
    }

    // A download takes the detail pages read before from the cache; --full loads every one.
    void fullDownload()
    {
        SampleServerProcess server;
        QCOMPARE(server.Start({}), QString());
        const QString ini = Settings({"Call=K1ABC", "AdifFile=" + Path("credits.adi"),
                                      "LotwBaseAddress=" + server.BaseAddress()});
        // Counts the requests for detail pages made from index `from` on. toLower() matches the
        // path whatever its case.
        const auto detailPages = [&server](qsizetype from) {
            qsizetype count = 0;
            for (const QByteArray& request : server.Requests().mid(from))
                count += request.toLower().contains("qsodetail?") ? 1 : 0;
            return count;
        };
        const QStringList arguments{"download", "--settings", ini, "--password-stdin"};
        QCOMPARE(Run(arguments, "s3cret pass&word\n").status, 0);
        const QByteArray credits = Bytes(Path("credits.adi"));
        // The first run loads all 7 detail pages, caching them under the XDG_CACHE_HOME that
        // init() set.
        QCOMPARE(detailPages(0), 7);

        // Requests from here on belong to the second run.
        qsizetype before = server.Requests().size();
        const Result again = Run(arguments, "s3cret pass&word\n");
        QCOMPARE(again.status, 0);
        // The second run takes all 7 pages from the cache and loads none.
        QVERIFY(again.OutLines().contains("7 of them were read before; 0 detail pages to load."));
        QCOMPARE(detailPages(before), 0);
        // Cached pages give the same credit file as loaded ones.
        QCOMPARE(Bytes(Path("credits.adi")), credits);

        before = server.Requests().size();
        const Result full = Run(arguments + QStringList{"--full"}, "s3cret pass&word\n");
        QCOMPARE(full.status, 0);
        QVERIFY(full.OutLines().contains("    W1AW"));
        QVERIFY(full.OutLines().filter("read before").isEmpty());
        // --full loads all 7 again despite the cache, and the file comes out byte-identical.
        QCOMPARE(detailPages(before), 7);
        QCOMPARE(Bytes(Path("credits.adi")), credits);
    }

    // Ctrl-C during a download acts as "Abort": the records read so far are saved.
    void interruptedDownload()
    {
        SampleServerProcess server;
        // The server is started with a slow page for qso=33, so the download is still running when
        // the test interrupts it.
        QCOMPARE(server.Start({"--slow-page", "qso=33", "1.5"}), QString());
        const QString ini = Settings({"Call=K1ABC", "AdifFile=" + Path("credits.adi"),
                                      "LotwBaseAddress=" + server.BaseAddress()});
        QProcess process;
        Start(process, {"download", "--settings", ini, "--password-stdin"}, "s3cret pass&word\n");
        // Waits up to 20 seconds until a request for qso=33 has reached the server, then sends the
        // interrupt.
        QTRY_VERIFY_WITH_TIMEOUT(server.Requests().join('\n').contains("qso=33"), 20000);
        // Interrupt returns false where it cannot send Ctrl-C. The process is then killed and
        // reaped, and the test is skipped rather than failed.
        if (!ProcessInterrupt::Interrupt(process)) {
            process.kill();
            process.waitForFinished();
            QSKIP("this system cannot send the program Ctrl-C (Wine has no console events)");
        }
        const Result run = Finish(process);
        QCOMPARE(run.err, QByteArray());
        // An aborted download is a normal end: status 0 and nothing on standard error.
        QCOMPARE(run.status, 0);
        const QStringList lines = run.OutLines();
        QVERIFY2(lines.contains("Aborting operation..."), qPrintable(lines.join('\n')));
        // The run ends by saving what it has read.
        QCOMPARE(lines.mid(lines.size() - 3), QStringList({"", "Saving ADIF...", "Done"}));
        // The first two detail pages; the one being loaded when Ctrl-C came is left at once.
        QCOMPARE(Bytes(Path("credits.adi")).count("<EOR>"), 2);
    }

    // A download that ran to its end with pages it could not read exits with status 3.
    void unreadPagesExitStatus()
    {
        SampleServerProcess server;
        // The server cuts the page for qso=1001 short, so that one page cannot be read.
        QCOMPARE(server.Start({"--misbehave", "cut-length", "qso=1001"}), QString());
        const QString ini = Settings({"Call=K1ABC", "AdifFile=" + Path("credits.adi"),
                                      "LotwBaseAddress=" + server.BaseAddress(), "PageTimeout=3"});
        const Result run =
            Run({"download", "--settings", ini, "--password-stdin"}, "s3cret pass&word\n");
        QCOMPARE(run.err, QByteArray());
        // Status 3 means the download ended but left pages unread.
        QCOMPARE(run.status, 3);
        const QStringList lines = run.OutLines();
        QCOMPARE(lines.mid(lines.size() - 2),
                 QStringList({"Done", "0 credit lists and 1 detail page could not be read; run "
                                      "Download again to fetch it."}));
        // 6 records, one fewer than the 7 credits account 1 has in the other tests: the cut page's
        // credit is missing.
        QCOMPARE(Bytes(Path("credits.adi")).count("<EOR>"), 6);
        // The usage text documents status 3.
        QVERIFY(Run({"--help"}).out.contains("3 when a download ran to its end"));
        // That credit file lacks a credit: which marked QSOs lack one is not looked for.
        const Result verify =
            Run({"verify", "--settings", ini, "--logbook", LogbookCopy("log.mdb"), "--no-report"});
        // Verify still succeeds on that file. Only its last line changes to say the check for
        // marked QSOs without a credit was skipped.
        QCOMPARE(verify.status, 0);
        QCOMPARE(verify.OutLines().last(),
                 QStringLiteral("Not checked which marked QSOs lack a credit: the last download "
                                "could not read every page."));
    }
};

// The tests build TMainForm widgets, which need a QApplication; QTEST_MAIN creates one when the
// widgets module is linked.
QTEST_MAIN(TestCli)
#include "tst_cli.moc"
