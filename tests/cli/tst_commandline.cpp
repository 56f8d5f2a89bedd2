/*
 * Checks how CommandLine reads an argument list and how TerminalProgressLine words the download's
 * progress, with Qt Test's data-driven slots: each _data slot fills rows and its partner fetches
 * one row per run. The option, account, link and refusal tests each build a CommandLine from
 * "dxcc-credits", the row's arguments and DefaultSettings, then compare either the parsed
 * CliOptions or, when parsing fails, the exit status and the start of the output text.
 * initTestCase must run first, because the version text is built from the application's name and
 * version.
 */
#include "cli/CommandLine.h"
#include "cli/TerminalProgress.h"

#include <QCoreApplication>
#include <QtTest>

// The command line's parsing and its terminal progress line, without running a job.
class TestCommandLine : public QObject
{
    Q_OBJECT

    static constexpr const char* DefaultSettings = "/default/dxcc-credits.ini";

private slots:
    // Qt Test calls this once before any test function, so the name and version are in place for
    // the "version" row, which expects "DXCC Credits 1.2\n".
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("DXCC Credits"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2"));
    }

    // The first element is the program name ("p"), so a one-element list means no arguments at
    // all. A Qt option such as -style keeps the window, while any other word, even an unknown one
    // like "fetch", chooses the command line, where the refusals rows show it refused.
    void wantsCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("wanted");
        QTest::newRow("no arguments: the window") << QStringList{"p"} << false;
        QTest::newRow("a Qt option: the window") << QStringList{"p", "-style", "fusion"} << false;
        QTest::newRow("download") << QStringList{"p", "download"} << true;
        QTest::newRow("unknown word") << QStringList{"p", "fetch"} << true;
        QTest::newRow("--help") << QStringList{"p", "--help"} << true;
        QTest::newRow("--version") << QStringList{"p", "--version"} << true;
    }

    void wantsCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, wanted);
        // WantsCommandLine is static and takes the whole list, program name included, before any
        // CommandLine is built.
        QCOMPARE(CommandLine::WantsCommandLine(arguments), wanted);
    }

    // The seven values are compared as one string list, with each bool written by QString::number
    // as "0" or "1". Without --settings the path is DefaultSettings and settingsGiven is 0; an
    // option given with "=" or before the command counts the same as one after it.
    void options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("job");
        QTest::addColumn<QStringList>(
            "values"); // settings, given, credit file, logbook, user, stdin, full
        QTest::newRow("defaults") << QStringList{"download"} << "download"
                                  << QStringList{DefaultSettings, "0", "", "", "", "0", "0"};
        QTest::newRow("all given")
            << QStringList{"write",     "--settings", "s.ini",  "--credit-file", "c.adi",
                           "--logbook", "l.mdb",      "--user", "N0CALL"}
            << "write" << QStringList{"s.ini", "1", "c.adi", "l.mdb", "N0CALL", "0", "0"};
        QTest::newRow("options before the command")
            << QStringList{"--logbook=l.mdb", "verify"} << "verify"
            << QStringList{DefaultSettings, "0", "", "l.mdb", "", "0", "0"};
        QTest::newRow("password from standard input")
            << QStringList{"download", "--password-stdin"} << "download"
            << QStringList{DefaultSettings, "0", "", "", "", "1", "0"};
        // --full sets everyPage, the last value.
        QTest::newRow("every page again")
            << QStringList{"download", "--full"} << "download"
            << QStringList{DefaultSettings, "0", "", "", "", "0", "1"};
        // plan and progress accept verify's --credit-file, --logbook and --no-links; noLinks is
        // not among these values and is checked in linkArguments.
        QTest::newRow("plan, as verify")
            << QStringList{"plan", "--credit-file", "c.adi", "--logbook", "l.mdb", "--no-links"}
            << "plan" << QStringList{DefaultSettings, "0", "c.adi", "l.mdb", "", "0", "0"};
        QTest::newRow("progress, as verify")
            << QStringList{"progress", "--credit-file", "c.adi", "--logbook", "l.mdb", "--no-links"}
            << "progress" << QStringList{DefaultSettings, "0", "c.adi", "l.mdb", "", "0", "0"};
    }

    void options()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, job);
        QFETCH(QStringList, values);
        // The rows hold only the arguments, so the program name is put in front as argv would have
        // it.
        const CommandLine line(QStringList{"dxcc-credits"} + arguments, DefaultSettings);
        // On a failed parse the message shows the parser's output, which holds its reason.
        QVERIFY2(line.Options().has_value(), qPrintable(line.Output()));
        const CliOptions& o = *line.Options();
        const QStringList jobs{"download", "verify", "write", "plan", "progress"};
        // This list assumes the first five Job values are 0 to 4 in this order; QStringList::value
        // gives an empty string for any other index, so a Link or Unlink job would fail the
        // comparison.
        QCOMPARE(jobs.value(int(o.job)), job);
        QCOMPARE(
            QStringList({o.settingsPath, QString::number(o.settingsGiven), o.creditFile, o.logbook,
                         o.user, QString::number(o.passwordStdin), QString::number(o.everyPage)}),
            values);
    }

    // Help and version end with status 0, usage errors with 2; only the start of the output is
    // compared, so longer text after the message does not matter.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output"); // the start of it
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: ";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "DXCC Credits 1.2\n";
        QTest::newRow("no command") << QStringList{"--user", "X"} << 2 << "No command given";
        QTest::newRow("unknown command") << QStringList{"fetch"} << 2 << "Unknown command: fetch";
        QTest::newRow("two commands")
            << QStringList{"verify", "write"} << 2 << "Unexpected argument: write";
        QTest::newRow("unknown option")
            << QStringList{"verify", "--fast"} << 2 << "Unknown option 'fast'.";
        QTest::newRow("missing value")
            << QStringList{"verify", "--logbook"} << 2 << "Missing value after '--logbook'.";
        // A password is read only for download, so --password-stdin is refused for every other
        // job, as --full is.
        QTest::newRow("password option of a check")
            << QStringList{"verify", "--password-stdin"} << 2
            << "--password-stdin is only for download.";
        QTest::newRow("report option of the plan")
            << QStringList{"plan", "--no-report"} << 2 << "--no-report is only for verify and write.";
        QTest::newRow("report option of the progress matrix")
            << QStringList{"progress", "--no-report"} << 2
            << "--no-report is only for verify and write.";
        QTest::newRow("full download option of a check")
            << QStringList{"write", "--full"} << 2 << "--full is only for download.";
        // An account must be a positive whole number: 0, "two" and "2nd" are all refused with the
        // same message, for checks as well as downloads.
        QTest::newRow("DXCC account 0")
            << QStringList{"download", "--account", "0"} << 2 << "Not a DXCC account number: 0";
        QTest::newRow("DXCC account not a number")
            << QStringList{"download", "--account=two"} << 2 << "Not a DXCC account number: two";
        QTest::newRow("DXCC account of a check not a number")
            << QStringList{"verify", "--account", "2nd"} << 2 << "Not a DXCC account number: 2nd";
        // There is no option that takes the password on the command line; it comes only through
        // --password-stdin.
        QTest::newRow("password as an argument")
            << QStringList{"download", "--password", "x"} << 2 << "Unknown option 'password'.";
        QTest::newRow("link without a QSO")
            << QStringList{"link", "12"} << 2 << "link needs LINE and QSO_NUMBER.";
        QTest::newRow("unlink without a line")
            << QStringList{"unlink"} << 2 << "unlink needs LINE.";
        QTest::newRow("unlink with a QSO")
            << QStringList{"unlink", "12", "15"} << 2 << "Unexpected argument: 15";
        QTest::newRow("line not a number")
            << QStringList{"link", "twelve", "15"} << 2 << "Not a line number: twelve";
        // Line numbers start at 1, so 0 is refused like a word.
        QTest::newRow("line 0") << QStringList{"unlink", "0"} << 2 << "Not a line number: 0";
        QTest::newRow("QSO not a number")
            << QStringList{"link", "12", "15x"} << 2 << "Not a QSO number: 15x";
        // The leading dash makes "-3" an option rather than a QSO number, so it is reported as the
        // unknown option '3' and a negative QSO number cannot be given.
        QTest::newRow("negative QSO")
            << QStringList{"link", "12", "-3"} << 2 << "Unknown option '3'.";
    }

    // --account N; without it the settings' DxccAccount counts (0 here).
    void dxccAccount_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("account");
        QTest::newRow("none") << QStringList{"download"} << 0;
        QTest::newRow("2") << QStringList{"download", "--account", "2"} << 2;
        // Blanks around the value are dropped: "--account= 12 " gives 12.
        QTest::newRow("with blanks") << QStringList{"download", "--account= 12 "} << 12;
        QTest::newRow("verify: the account's credit file")
            << QStringList{"verify", "--account", "3"} << 3;
        // An option may follow the command's own arguments, as here after LINE.
        QTest::newRow("unlink: the account's credit file")
            << QStringList{"unlink", "4", "--account", "2"} << 2;
    }

    void dxccAccount()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, account);
        const CommandLine line(QStringList{"dxcc-credits"} + arguments, DefaultSettings);
        QVERIFY2(line.Options().has_value(), qPrintable(line.Output()));
        // dxccAccount is compared as an int, 0 meaning that no --account was given.
        QCOMPARE(line.Options()->dxccAccount, account);
    }

    // link LINE QSO_NUMBER and unlink LINE, and --no-links of verify and write.
    void linkArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("job");
        // qint64 holds both numbers; noLinks goes in as 0 or 1.
        QTest::addColumn<QList<qint64>>("values"); // line, QSO number, no links
        QTest::newRow("link") << QStringList{"link", "12", "1503", "--logbook", "l.mdb"}
                              << int(CliOptions::Job::Link) << QList<qint64>{12, 1503, 0};
        // unlink takes no QSO number, so qsoNumber stays 0.
        QTest::newRow("unlink") << QStringList{"--credit-file=c.adi", "unlink", "7"}
                                << int(CliOptions::Job::Unlink) << QList<qint64>{7, 0, 0};
        QTest::newRow("verify without links")
            << QStringList{"verify", "--no-links"} << int(CliOptions::Job::Verify)
            << QList<qint64>{0, 0, 1};
        // Without --no-links, noLinks is false for write as for verify.
        QTest::newRow("write with links")
            << QStringList{"write"} << int(CliOptions::Job::Write) << QList<qint64>{0, 0, 0};
    }

    void linkArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, job);
        QFETCH(QList<qint64>, values);
        const CommandLine line(QStringList{"dxcc-credits"} + arguments, DefaultSettings);
        QVERIFY2(line.Options().has_value(), qPrintable(line.Output()));
        const CliOptions& o = *line.Options();
        QCOMPARE(int(o.job), job);
        QCOMPARE(QList<qint64>({o.creditLine, o.qsoNumber, qint64(o.noLinks)}), values);
    }

    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, output);
        const CommandLine line(QStringList{"dxcc-credits"} + arguments, DefaultSettings);
        // A refused command line has no Options at all, not empty ones.
        QVERIFY(!line.Options());
        QCOMPARE(line.ExitStatus(), status);
        QVERIFY2(line.Output().startsWith(output), qPrintable(line.Output()));
    }

    // Worked numbers: 120 pages in 30000 ms is 4.0 per second, and 360 pages left at that rate is
    // 90 s, shown "1:30". 10 pages in 10 s is 1.0 per second with 3990 s left, shown "1:06:30". No
    // rate shows at 0 ms or within the first second, and no time left on the last page.
    void progressLine_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("before the first page")
            << 0 << 480 << qint64(0) << QByteArray("Detail pages: 0/480");
        QTest::newRow("within the first second")
            << 3 << 480 << qint64(900) << QByteArray("Detail pages: 3/480");
        QTest::newRow("rate and time left")
            << 120 << 480 << qint64(30000) << QByteArray("Detail pages: 120/480  4.0/s  1:30 left");
        QTest::newRow("over an hour left")
            << 10 << 4000 << qint64(10000)
            << QByteArray("Detail pages: 10/4000  1.0/s  1:06:30 left");
        QTest::newRow("last page")
            << 480 << 480 << qint64(120000) << QByteArray("Detail pages: 480/480  4.0/s");
    }

    void progressLine()
    {
        QFETCH(int, position);
        QFETCH(int, maximum);
        QFETCH(qint64, elapsedMs);
        QFETCH(QByteArray, line);
        // TerminalProgressLine returns bytes, with no line ending, compared whole.
        QCOMPARE(TerminalProgressLine(position, maximum, elapsedMs), line);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so no display is needed; the moc
// include is needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
