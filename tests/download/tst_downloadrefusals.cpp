/*
 * Runs the whole download against the sample server with one page refused a set number of times,
 * then checks the full log, the credit file, the request counts, that no requests overlapped and
 * the progress values. Retry waits are scaled by RetryWaitMsPerSecond, so a logged 5 s wait lasts
 * 5 ms at 1, and 500 s at 100000 in the abort test. Expected logs are built from the
 * DownloadExpectations helpers plus the refused page's own lines. Expected files come from the
 * reference credit file, with or without the refused page's record.
 */
#include "DownloadExpectations.h"
#include "DownloadTestJob.h"
#include "SampleServerProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <stdexcept>

// Pages that LoTW refuses (its "Page Request Limit!" page, 429, 502, 503, 504, a reset
// connection) are loaded again after a wait; the waits are shortened through the settings.
class TestDownloadRefusals : public QObject
{
    Q_OBJECT

    static constexpr const char* Password = "s3cret pass&word";
    static constexpr const char* Refused = "/lotwuser/qsodetail?qso=33"; // SP9XYZ, 3rd page

    // Keeps the reference file's own line endings and drops only empty lines. Without the refused
    // page it leaves out the SP9XYZ record, matched by its CALL field prefix.
    static QByteArray CreditFile(bool withRefusedPage)
    {
        QFile file(QStringLiteral(DXCC_TEST_DATA "/download/credits-K1ABC.adi"));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("missing test data credits-K1ABC.adi");
        QByteArray out;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty() && (withRefusedPage || !line.startsWith("<CALL:6>SP9XYZ<")))
                out += line + '\n';
        return out;
    }

    // The log of K1ABC's download with the lines of the refused page given.
    static QStringList LogWith(const QByteArrayList& refusedPageLines)
    {
        // The refused page's lines go between the second and fourth detail pages, as the third of
        // the seven.
        QByteArrayList texts = LoggedInTexts() + ListTexts();
        texts << FoundText(7) << "Downloading QSO data...\r"
              << "    W1AW"
              << "    G4'XYZ";
        texts << refusedPageLines;
        texts << "    PY2AAA"
              << "    VK9XZZ"
              << "    XE1ZZZ"
              << "    ZS1ZZZ"
              << "\rSaving ADIF..."
              << "Done";
        return PaneLines(texts);
    }

    // For example, Wait("HTTP 429 Too Many Requests", 2) gives "    LoTW is busy (HTTP 429 Too
    // Many Requests); trying again in 2 s.".
    static QByteArray Wait(const QByteArray& why, int seconds)
    {
        return "    LoTW is busy (" + why + "); trying again in " + QByteArray::number(seconds) +
               " s.";
    }

    // Counts the requests that contain part, each request at most once.
    static int Count(const QByteArrayList& requests, const QByteArray& part)
    {
        int count = 0;
        for (const QByteArray& request : requests)
            count += request.contains(part) ? 1 : 0;
        return count;
    }

private slots:
    void detailPage_data()
    {
        QTest::addColumn<QStringList>("serverArguments");
        QTest::addColumn<QByteArrayList>("pageLines"); // "%URL%": the refused page's address
        QTest::addColumn<bool>("inFile");
        QTest::addColumn<int>("tries"); // requests of the refused page

        const QByteArray limit = "Page Request Limit!";
        const QByteArray failed = "  Error:    Page download failed. URL: %URL%";
        // The waits grow as 5, 15, 45 and 120 s. After the fifth refusal the page fails with the
        // last status as its reason, and its record is left out.
        QTest::newRow("limit page twice")
            << QStringList{"--refuse", "qso=33", "503", "2"}
            << QByteArrayList{Wait(limit, 5), Wait(limit, 15), "    SP9XYZ"} << true << 3;
        QTest::newRow("five refusals in a row")
            << QStringList{"--refuse", "qso=33", "503", "5"}
            << QByteArrayList{Wait(limit, 5),  Wait(limit, 15),
                              Wait(limit, 45), Wait(limit, 120),
                              failed,          "    Reason: HTTP 503 Service Unavailable"}
            << false << 5;
        // A Retry-After of 2 s replaces the first wait of 5 s.
        QTest::newRow("429 with Retry-After")
            << QStringList{"--refuse", "qso=33", "429", "1", "--retry-after", "2"}
            << QByteArrayList{Wait("HTTP 429 Too Many Requests", 2), "    SP9XYZ"} << true << 2;
        // A Retry-After over 300 s is ignored, and the usual 5 s wait is used.
        QTest::newRow("Retry-After over 300 s is not taken")
            << QStringList{"--refuse", "qso=33", "502", "1", "--retry-after", "301"}
            << QByteArrayList{Wait("HTTP 502 Bad Gateway", 5), "    SP9XYZ"} << true << 2;
        QTest::newRow("504") << QStringList{"--refuse", "qso=33", "504", "1"}
                             << QByteArrayList{Wait("HTTP 504 Gateway Timeout", 5), "    SP9XYZ"}
                             << true << 2;
    }

    void detailPage()
    {
        QFETCH(QStringList, serverArguments);
        QFETCH(QByteArrayList, pageLines);
        QFETCH(bool, inFile);
        QFETCH(int, tries);

        SampleServerProcess server;
        QCOMPARE(server.Start(serverArguments), QString());
        // Shortens every wait to 1 ms per logged second.
        DownloadTestJob run(server.BaseAddress(), {"RetryWaitMsPerSecond=1"});
        run.Fill("K1ABC", Password);
        QVERIFY(run.Download());

        QCOMPARE(run.Errors, QStringList());
        QStringList expected = LogWith(pageLines);
        // Only a page that stays refused adds the summary line, in its singular form.
        if (!inFile)
            expected << "0 credit lists and 1 detail page could not be read; run Download again "
                        "to fetch it.";
        // The server's address is known only at run time, so it replaces the placeholder
        // afterwards.
        expected.replaceInStrings("%URL%", server.BaseAddress() + Refused);
        QCOMPARE(run.LogLines(), expected);
        QCOMPARE(run.CreditFile(), CreditFile(inFile));
        const QByteArrayList requests = server.Requests();
        QCOMPARE(Count(requests, Refused), tries);
        QCOMPARE(requests.size(), 1 + 17 + 6 + tries);
        QCOMPARE(Count(requests, "OVERLAP"), 0); // one request at a time
        // Progress runs through all 7 pages whether or not the refused page is read in the end.
        QCOMPARE(run.report.ProgressValues, ProgressThrough(7));
    }

    // A connection reset before the answer is a refusal too; its reason is the network's text.
    void resetConnection()
    {
        SampleServerProcess server;
        // The connection is reset three times before the page is answered.
        QCOMPARE(server.Start({"--reset", "qso=33", "3"}), QString());
        DownloadTestJob run(server.BaseAddress(), {"RetryWaitMsPerSecond=1"});
        run.Fill("K1ABC", Password);
        QVERIFY(run.Download());
        const QStringList waits = run.LogLines().filter("LoTW is busy (");
        QVERIFY2(!waits.isEmpty(), qPrintable(run.LogLines().join('\n')));
        // The reason must carry the network's text and not be left empty.
        QVERIFY(!waits[0].startsWith("    LoTW is busy ();"));
        // After the resets, every record, the reset page's included, is saved.
        QCOMPARE(run.CreditFile(), CreditFile(true));
        QCOMPARE(Count(server.Requests(), "OVERLAP"), 0);
    }

    void login_data()
    {
        QTest::addColumn<QStringList>("serverArguments");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<int>("tries");
        // One refused login gives two login requests and then a successful login.
        QTest::newRow("limit page once")
            << QStringList{"--refuse", "/lotwuser/default", "503", "1"}
            << QStringList{"Logging in to LotW...", Wait("Page Request Limit!", 5), "Logged in."}
            << 2;
        // Maintenance is no refusal to wait out: the run ends with the page's title.
        QTest::newRow("maintenance")
            << QStringList{"--maintenance", "/lotwuser/default"}
            << QStringList{"Logging in to LotW...", "  Login failed: Page download failed",
                           "    Reason: LoTW is down for maintenance"}
            << 1;
    }

    void login()
    {
        QFETCH(QStringList, serverArguments);
        QFETCH(QStringList, log);
        QFETCH(int, tries);
        SampleServerProcess server;
        QCOMPARE(server.Start(serverArguments), QString());
        DownloadTestJob run(server.BaseAddress(), {"RetryWaitMsPerSecond=1"});
        run.Fill("K1ABC", Password);
        QVERIFY(run.Download());
        QCOMPARE(run.LogLines().mid(0, log.size()), log);
        QCOMPARE(Count(server.Requests(), "/lotwuser/default"), tries);
        // LoginError is empty exactly when the login succeeded after a retry. The maintenance row
        // makes one try and keeps its error.
        QCOMPARE(run.Job().LoginError().isEmpty(), tries > 1);
    }

    // An abort during a wait ends it at once: the refused page fails and the run ends there,
    // with the records read so far saved.
    void abortDuringWait()
    {
        SampleServerProcess server;
        QCOMPARE(server.Start({"--refuse", "qso=33", "503", "1"}), QString());
        // The first wait would last 500 s.
        DownloadTestJob run(server.BaseAddress(), {"RetryWaitMsPerSecond=100000"});
        run.Fill("K1ABC", Password);
        // Requests the abort only while the job is busy and its last text is a busy wait, so the
        // abort lands inside the wait.
        run.report.OnPending = [&] {
            if (run.Job().Busy() && !run.report.Texts.isEmpty() &&
                run.report.Texts.last().startsWith("    LoTW is busy"))
                run.Job().RequestAbort();
        };
        QElapsedTimer clock;
        clock.start();
        QVERIFY(run.Download());
        // Ending well under the 500 s wait shows the abort cut the wait short.
        QVERIFY2(clock.elapsed() < 100000, "the wait did not end on the abort");

        const QStringList lines = run.LogLines();
        const QString url = server.BaseAddress() + Refused;
        // After the abort the refused page fails with its status as the reason, no later page is
        // read, and the run still saves and prints its summary.
        QCOMPARE(lines.mid(lines.indexOf("    G4'XYZ")),
                 QStringList({"    G4'XYZ", Wait("Page Request Limit!", 5),
                              "  Error:    Page download failed. URL: " + url,
                              "    Reason: HTTP 503 Service Unavailable", "", "Saving ADIF...",
                              "Done",
                              "0 credit lists and 1 detail page could not be read; run Download "
                              "again to fetch it."}));
        // Only the two records read before the refused page are saved.
        QCOMPARE(run.CreditFile().count("<EOR>"), 2);
        // The refused page is not requested again after the abort.
        QCOMPARE(Count(server.Requests(), Refused), 1);
    }
};

int main(int argc, char** argv)
{
    // The application object supplies the event loop that the run and its waits need.
    QCoreApplication app(argc, argv);
    TestDownloadRefusals test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_downloadrefusals.moc"
