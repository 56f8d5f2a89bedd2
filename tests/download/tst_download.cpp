/*
 * Runs the credit download job from start to finish against the sample LoTW server started by
 * SampleServerProcess, whose flags make chosen pages fail, stall, redirect or drop. Each test
 * starts the server and fills a DownloadTestJob with a user and password. It often writes an older
 * credit file, then runs Download. It compares the pane's log lines, the progress values, the
 * request lines the server recorded and the credit file with expectations built from shared
 * helpers. Request lines are tab-separated: method, target, the account of the session cookie ("-"
 * without one), content type and body, as Request and LoginRequest build them.
 */
#include "DownloadExpectations.h"
#include "DownloadTestJob.h"
#include "SampleServerProcess.h"

#include "adif/CreditLinkList.h"
#include "lotw/LotwAddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QtTest>

#include <stdexcept>

// Whole downloads of the download job against the sample LoTW server: the log, the progress
// bar, the requests the server saw and the credit file; failed logins, lists and pages.
class TestDownload : public QObject
{
    Q_OBJECT

    static constexpr const char* Password = "s3cret pass&word";

    // The credited QSOs of K1ABC in the sorted order of their links, with the target of each.
    static QByteArrayList Calls()
    {
        // Index i here goes with DetailTargets()[i] and K1abcCreditTexts()[i]. The order is that
        // of the link strings, not of the numbers: qso=1001 comes before qso=205, and the
        // mixed-case QSODetail?QSO=88 comes last.
        return {"W1AW", "G4'XYZ", "SP9XYZ", "PY2AAA", "VK9XZZ", "XE1ZZZ", "ZS1ZZZ"};
    }
    static QByteArrayList DetailTargets()
    {
        return {"/lotwuser/qsodetail?qso=1001", "/lotwuser/qsodetail?qso=205",
                "/lotwuser/qsodetail?qso=33",   "/lotwuser/qsodetail?qso=4100",
                "/lotwuser/qsodetail?qso=60",   "/lotwuser/qsodetail?qso=7",
                "/lotwuser/QSODetail?QSO=88"};
    }

    // Reads from the test data folder given at build time as DXCC_TEST_DATA. A missing file throws
    // std::runtime_error naming it, instead of giving empty bytes that a comparison might match.
    static QByteArray TestData(const char* name)
    {
        QFile file(QStringLiteral(DXCC_TEST_DATA "/download/") + QLatin1String(name));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(std::string("missing test data ") + name);
        return file.readAll();
    }

    // The K1ABC credit file without the records of the given calls.
    static QByteArray CreditFileWithout(const QByteArrayList& calls)
    {
        // This relies on each ADIF record lying on one line that starts with its CALL field. For
        // W1AW the prefix is "<CALL:4>W1AW<", and the closing "<" keeps W1AW from matching a
        // longer call. Empty lines are skipped, whatever ended a line before "\n" stays, and with
        // no calls the whole file comes back.
        QByteArray out;
        for (const QByteArray& line : TestData("credits-K1ABC.adi").split('\n')) {
            if (line.isEmpty())
                continue;
            bool dropped = false;
            for (const QByteArray& call : calls)
                dropped |=
                    line.startsWith("<CALL:" + QByteArray::number(call.size()) + '>' + call + '<');
            if (!dropped)
                out += line + '\n';
        }
        return out;
    }

    // The log of the detail pages, with the lines of some calls replaced (those calls get no
    // record), and of the credits saved, all new against the older file without records.
    static QByteArrayList DetailTexts(const QMap<QByteArray, QByteArrayList>& replaced = {})
    {
        // A call whose replacement is empty gets no line at all, like a QSO whose link was never
        // found. Only calls that are not replaced go into saved, matched to K1abcCreditTexts by
        // the same index, so replaced calls have no record.
        QByteArrayList texts{"Downloading QSO data...\r"};
        QByteArrayList saved;
        for (qsizetype i = 0; i < Calls().size(); ++i) {
            const QByteArray call = Calls()[i];
            texts << (replaced.contains(call) ? replaced[call] : QByteArrayList{"    " + call});
            if (!replaced.contains(call))
                saved << K1abcCreditTexts()[i];
        }
        return texts << "\rSaving ADIF..." << AllNewTexts(saved) << "Done";
    }

    static QByteArray Request(const QByteArray& target, const QByteArray& account)
    {
        // A GET carries "-" for content type and an empty body. The account is that of the session
        // cookie the server saw.
        return "GET\t" + target + '\t' + account + "\t-\t";
    }
    static QByteArray LoginRequest(const QByteArray& body, const QByteArray& session)
    {
        // session is "-" before any cookie was set, otherwise the account whose login set it.
        return "POST\t/lotwuser/default\t" + session + "\tapplication/x-www-form-urlencoded\t" +
               body;
    }

    static QByteArrayList Indented(QByteArrayList texts)
    {
        for (QByteArray& text : texts)
            text.prepend("    ");
        return texts;
    }

    static QByteArrayList Replaced(QByteArrayList texts, const QString& base)
    {
        // "%BASE%" in expected lines becomes the server's address, which is known only once the
        // server has started.
        for (QByteArray& text : texts)
            text.replace("%BASE%", base.toLatin1());
        return texts;
    }

private slots:
    // The plain path for K1ABC: seven credited QSOs, no error, progress through 7, and the
    // "previous credits" file replaced by the full credit file.
    void wholeDownload()
    {
        SampleServerProcess server;
        QCOMPARE(server.Start({}), QString());
        DownloadTestJob run(server.BaseAddress());
        run.Fill("K1ABC", Password);
        run.WriteCreditFile("previous credits\r\n");
        QVERIFY(run.Download());
        CreditDownload& download = run.Job();

        QCOMPARE(run.Errors, QStringList());
        QCOMPARE(run.LogLines(), PaneLines(LoggedInTexts() + ListTexts() +
                                            QByteArrayList{FoundText(7)} + DetailTexts()));
        // The bar counts detail pages, one per credited QSO, so its maximum is 7.
        QCOMPARE(run.report.ProgressValues, ProgressThrough(7));
        QCOMPARE(run.report.Maximum, 7);

        // The password is form-encoded in the body: the space becomes "+" and "&" becomes "%26".
        // No cookie has been set yet, hence "-".
        QByteArrayList requests{LoginRequest("login=K1ABC&password=s3cret+pass%26word", "-")};
        // After the login come every credit list and then every detail page, each with the K1ABC
        // session. That makes 1 + 17 + 7 = 25 lines.
        for (const QByteArray& target : CreditListTargets() + DetailTargets())
            requests << Request(target, "K1ABC");
        QCOMPARE(server.Requests(), requests);

        // The job keeps the links it found. They must equal the base address plus each target, in
        // the same order the pages were fetched.
        QByteArrayList links;
        for (int i = 0; i < download.CreditLinks->Count(); ++i)
            links << download.CreditLinks->At(i);
        QByteArrayList expectedLinks;
        for (const QByteArray& target : DetailTargets())
            expectedLinks << server.BaseAddress().toLatin1() + target;
        QCOMPARE(links, expectedLinks);

        QCOMPARE(run.CreditFile(), TestData("credits-K1ABC.adi"));
        QVERIFY(!download.Busy());
    }

    void failures_data()
    {
        // Each row holds the server flags, extra job settings, credentials, the expected log and
        // credit file, the pages the bar counts and the distinct request lines expected.
        QTest::addColumn<QStringList>("serverArguments");
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArrayList>("log");    // "%BASE%" stands for the server's address
        QTest::addColumn<QByteArray>("creditFile"); // "(unchanged)": the old file stays
        QTest::addColumn<int>("progress");          // detail pages counted by the bar
        QTest::addColumn<int>("requests");          // -1: not counted

        const QByteArray unchanged = "(unchanged)";
        const QByteArrayList loggedIn = LoggedInTexts();
        const QByteArrayList loginFailed{"Logging in to LotW..."};
        const QStringList slowTimeout{"PageTimeout=1"};
        // Each row appends the tail of the failing link to this text, for example
        // "qsodetail?qso=205".
        const QByteArray pageFailed = "  Error:    Page download failed. URL: %BASE%/lotwuser/";

        // The password differs only in the case of one letter, so it is compared as given. The
        // single request is the login.
        QTest::newRow("wrong password")
            << QStringList() << QStringList() << "K1ABC"
            << "s3cret pass&Word"
            << loginFailed + QByteArrayList{"  Login failed: Username/password incorrect"}
            << unchanged << 0 << 1;
        QTest::newRow("unknown user")
            << QStringList() << QStringList() << "K9NONE" << Password
            << loginFailed + QByteArrayList{"  Login failed: Username/password incorrect"}
            << unchanged << 0 << 1;
        QTest::newRow("server error on the login")
            << QStringList{"--fail-500", "/lotwuser/default"} << QStringList() << "K1ABC"
            << Password
            << loginFailed + QByteArrayList{"  Login failed: HTTP 500 Internal Server Error"}
            << unchanged << 0 << 1;
        QTest::newRow("login reply without the logged-in text")
            << QStringList{"--blank-page", "/lotwuser/default"} << QStringList() << "K1ABC"
            << Password << loginFailed + QByteArrayList{"  Login failed: Page download failed"}
            << unchanged << 0 << 1;
        // A page that timed out is asked for once more, while the server still answers the
        // first request (the request log marks the second "OVERLAP").
        QTest::newRow("login timed out")
            << QStringList{"--slow-page", "/lotwuser/default", "3"} << slowTimeout << "K1ABC"
            << Password
            << loginFailed + QByteArrayList{"  Login failed: connection timed out"}
            << unchanged << 0 << 2;
        // 18 lines: the login and 17 credit lists. No list names a QSO, so no detail page is asked
        // for and the old file stays.
        QTest::newRow("account without credits")
            << QStringList() << QStringList() << "K3EMPTY"
            << "empty" << loggedIn + ListTexts() + QByteArrayList{FoundText(0)} << unchanged << 0
            << 18;
        // DXCC-M fails, yet all seven QSOs are still found through other lists, so the file is
        // whole: 1 login + 17 lists + 7 pages = 25.
        QTest::newRow("server error on a credit list")
            << QStringList{"--fail-500", "aw_id=DXCC-M&"} << QStringList() << "K1ABC" << Password
            << loggedIn +
                   ListTexts({{"DXCC-M",
                               {"  Error:     Page download failed",
                                "    Reason: HTTP 500 Internal Server Error"}}}) +
                   QByteArrayList{FoundText(7)} + DetailTexts() + QByteArrayList{"1 credit list and 0 detail pages could not be read; run Download again to fetch it."}
            << CreditFileWithout({}) << 7 << 25;
        // Without DXCC-SAT's table, XE1ZZZ's link is never found. That leaves six pages, 1 + 17 +
        // 6 = 24 requests, and no log line or record for XE1ZZZ.
        QTest::newRow("credit list without the credits table")
            << QStringList{"--no-table", "DXCC-SAT"} << QStringList() << "K1ABC" << Password
            << loggedIn + ListTexts({{"DXCC-SAT", {"  Error:     Page download failed"}}}) +
                   QByteArrayList{FoundText(6)} + DetailTexts({{"XE1ZZZ", {}}}) +
                   QByteArrayList{"1 credit list and 0 detail pages could not be read; run Download again to fetch it."}
            << CreditFileWithout({"XE1ZZZ"}) << 6 << 24;
        // The same holds for DXCC-CHAL, which alone leads to ZS1ZZZ.
        QTest::newRow("credit list naming the table without the element")
            << QStringList{"--bad-table", "DXCC-CHAL"} << QStringList() << "K1ABC" << Password
            << loggedIn + ListTexts({{"DXCC-CHAL", {"  Error:     Page download failed"}}}) +
                   QByteArrayList{FoundText(6)} + DetailTexts({{"ZS1ZZZ", {}}}) +
                   QByteArrayList{"1 credit list and 0 detail pages could not be read; run Download again to fetch it."}
            << CreditFileWithout({"ZS1ZZZ"}) << 6 << 24;
        // Only G4'XYZ's page fails. The other six are saved, and the bar still counts all 7 pages
        // tried.
        QTest::newRow("server error on a detail page")
            << QStringList{"--fail-500", "qso=205"} << QStringList() << "K1ABC" << Password
            << loggedIn + ListTexts() + QByteArrayList{FoundText(7)} +
                   DetailTexts({{"G4'XYZ",
                                 {pageFailed + "qsodetail?qso=205",
                                  "    Reason: HTTP 500 Internal Server Error"}}}) +
                   QByteArrayList{"0 credit lists and 1 detail page could not be read; run Download again to fetch it."}
            << CreditFileWithout({"G4'XYZ"}) << 7 << 25;
        // The page loads but lacks its heading row, so its error has no "Reason" line.
        QTest::newRow("detail page without its heading row")
            << QStringList{"--no-heading", "qso=33"} << QStringList() << "K1ABC" << Password
            << loggedIn + ListTexts() + QByteArrayList{FoundText(7)} +
                   DetailTexts({{"SP9XYZ", {pageFailed + "qsodetail?qso=33"}}}) +
                   QByteArrayList{"0 credit lists and 1 detail page could not be read; run Download again to fetch it."}
            << CreditFileWithout({"SP9XYZ"}) << 7 << 25;
        // The log names the link, not the login form that the redirect led to.
        QTest::newRow("detail page redirected to the login form")
            << QStringList{"--redirect", "QSO=88"} << QStringList() << "K1ABC" << Password
            << loggedIn + ListTexts() + QByteArrayList{FoundText(7)} +
                   DetailTexts({{"ZS1ZZZ", {pageFailed + "QSODetail?QSO=88"}}}) +
                   QByteArrayList{"0 credit lists and 1 detail page could not be read; run Download again to fetch it."}
            << CreditFileWithout({"ZS1ZZZ"}) << 7 << 26;
        // 26 as well: the page asked for again after the timeout is recorded as a distinct line.
        QTest::newRow("detail page timed out")
            << QStringList{"--slow-page", "qso=4100", "3"} << slowTimeout << "K1ABC" << Password
            << loggedIn + ListTexts() + QByteArrayList{FoundText(7)} +
                   DetailTexts(
                       {{"PY2AAA",
                         {pageFailed + "qsodetail?qso=4100", "    Reason: connection timed out"}}}) +
                   QByteArrayList{"0 credit lists and 1 detail page could not be read; run Download again to fetch it."}
            << CreditFileWithout({"PY2AAA"}) << 7 << 26;
    }

    void failures()
    {
        QFETCH(QStringList, serverArguments);
        QFETCH(QStringList, settings);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QByteArrayList, log);
        QFETCH(QByteArray, creditFile);
        QFETCH(int, progress);
        QFETCH(int, requests);

        SampleServerProcess server;
        QCOMPARE(server.Start(serverArguments), QString());
        DownloadTestJob run(server.BaseAddress(), settings);
        run.Fill(user, password);
        run.WriteCreditFile("previous credits\r\n");
        QVERIFY(run.Download());

        QCOMPARE(run.Errors, QStringList());
        QCOMPARE(run.LogLines(), PaneLines(Replaced(log, server.BaseAddress())));
        // "(unchanged)" stands for the bytes written before the download.
        QCOMPARE(run.CreditFile(),
                 creditFile == "(unchanged)" ? "previous credits\r\n" : creditFile);
        QCOMPARE(run.report.ProgressValues, ProgressThrough(progress));
        if (requests >= 0) {
            // A request that the page loader sent again on a connection the server had closed
            // is the same request; count each request line once.
            const QByteArrayList all = server.Requests();
            const QSet<QByteArray> seen(all.cbegin(), all.cend());
            QVERIFY2(seen.size() == requests, all.join('\n').constData());
        }
        // Whatever failed, the job must be idle once Download returns.
        QVERIFY(!run.Job().Busy());
    }

    // A connection that always closes without an answer: tried again after each wait, then the
    // page fails; the reason is the network's own text.
    void droppedConnection()
    {
        SampleServerProcess server;
        QCOMPARE(server.Start({"--drop", "qso=60"}), QString());
        DownloadTestJob run(server.BaseAddress(), {"RetryWaitMsPerSecond=1"});
        run.Fill("K1ABC", Password);
        QVERIFY(run.Download());
        const QStringList lines = run.LogLines();
        const QString failed = "  Error:    Page download failed. URL: " + server.BaseAddress() +
                               "/lotwuser/qsodetail?qso=60";
        // qso=60 is VK9XZZ's page, the fifth target. Its error line must follow the four retry
        // waits and be followed by the reason and the next call.
        const qsizetype at = lines.indexOf(failed);
        // at > 4 keeps the four wait lines inside the log, and at + 2 < size keeps the reason and
        // the next call inside it.
        QVERIFY2(at > 4 && at + 2 < lines.size(), qPrintable(lines.join('\n')));
        for (int i = 0; i < 4; ++i) {
            const QString wait = lines[at - 4 + i];
            // The waits grow 5, 15, 45 and 120 s. The busy text in brackets is not compared.
            QVERIFY2(wait.startsWith("    LoTW is busy (") &&
                         wait.endsWith(QStringLiteral("); trying again in %1 s.")
                                           .arg(QList<int>{5, 15, 45, 120}[i])),
                     qPrintable(wait));
        }
        // "    Reason: " is 12 characters, so a longer line carries some text from the network
        // layer.
        QVERIFY2(lines[at + 1].startsWith("    Reason: ") && lines[at + 1].size() > 12,
                 qPrintable(lines[at + 1]));
        // The download goes on with the next call after the page fails.
        QCOMPARE(lines[at + 2], QString("    XE1ZZZ"));
        QCOMPARE(run.CreditFile(), CreditFileWithout({"VK9XZZ"}));
    }

    // An address that is neither https nor on this computer gets nothing, the password least.
    void refusedBaseAddress()
    {
        SampleServerProcess server;
        QCOMPARE(server.Start({}), QString());
        const QString address = "http://lotw.example:" + server.BaseAddress().section(':', 2);
        QString refusal;
        try {
            // The refusal text comes from the check itself, so the login failure line can be
            // compared with it exactly.
            CheckedLotwBaseAddress(address);
        } catch (const std::exception& e) {
            refusal = QString::fromUtf8(e.what());
        }
        QVERIFY(!refusal.isEmpty());
        DownloadTestJob run(address);
        run.Fill("K1ABC", Password);
        QVERIFY(run.Download());
        QCOMPARE(run.LogLines(),
                 QStringList({"Logging in to LotW...", "  Login failed: " + refusal}));
        // The server saw no request at all, not even the login, so the password was never sent.
        QCOMPARE(server.Requests(), QByteArrayList());
    }

    // A second download after a change of account reads only the new account's credits and
    // logs in with the session cookie of the first still set.
    void secondDownloadAfterAccountChange()
    {
        SampleServerProcess server;
        QCOMPARE(server.Start({}), QString());
        DownloadTestJob run(server.BaseAddress());
        run.Fill("K1ABC", Password);
        QVERIFY(run.Download());
        QCOMPARE(run.CreditFile(), TestData("credits-K1ABC.adi"));
        // The first download's request lines are counted so that only the second's are compared.
        const qsizetype firstRequests = server.Requests().size();

        run.Fill("K2XYZ", "other~pw");
        // Cleared so that ProgressThrough(2) is compared with the second download's values only.
        run.report.ProgressValues.clear();
        QVERIFY(run.Download());
        QCOMPARE(run.Errors, QStringList());
        QCOMPARE(run.LogLines(),
                 PaneLines(LoggedInTexts() + ListTexts() +
                           QByteArrayList{FoundText(2), "Downloading QSO data...\r", "    ZL2ABC",
                                          "    EA8/G3ABC", "\rSaving ADIF...",
                                          // Another account's credits are not compared.
                                          "The credit file held DXCC account 1 of K1ABC; it was "
                                          "replaced and not compared with DXCC account 1 of "
                                          "K2XYZ.",
                                          "Done"}));
        // "~" is sent as "%7e". The session field K1ABC shows the cookie of the first login was
        // still sent.
        QByteArrayList requests{LoginRequest("login=K2XYZ&password=other%7epw", "K1ABC")};
        for (const QByteArray& target : CreditListTargets())
            requests << Request(target, "K2XYZ");
        // Only K2XYZ's two pages follow the lists; none of K1ABC's seven is asked for again.
        requests << Request("/lotwuser/qsodetail?qso=9001", "K2XYZ")
                 << Request("/lotwuser/qsodetail?qso=9002", "K2XYZ");
        QCOMPARE(server.Requests().mid(firstRequests), requests);
        QCOMPARE(run.CreditFile(), TestData("credits-K2XYZ.adi"));
        QCOMPARE(run.report.ProgressValues, ProgressThrough(2));
        QCOMPARE(run.Job().CreditLinks->Count(), 2);
    }

    // The second DXCC account of K1ABC: every credit list is asked for with its number, the
    // first account's never; its credits only in the file.
    void secondDxccAccount()
    {
        SampleServerProcess server;
        QCOMPARE(server.Start({}), QString());
        DownloadTestJob run(server.BaseAddress());
        run.Fill("K1ABC", Password);
        // Set before Download. The log then names account 2, and every list target carries
        // "&ac_acct=2&".
        run.Job().SetDxccAccount(2);
        QVERIFY(run.Download());

        QCOMPARE(run.Errors, QStringList());
        QCOMPARE(run.LogLines(),
                 PaneLines(QByteArrayList{"Logging in to LotW...",
                                          "Downloading DXCC account 2 of K1ABC", "Logged in.",
                                          "\rDownloading credit lists"} +
                           ListTexts() +
                           QByteArrayList{FoundText(3), "Downloading QSO data...\r", "    KP4AA",
                                          "    VE1ZZ", "    JA2ZZ", "\rSaving ADIF...", "Done"}));
        QByteArrayList requests{LoginRequest("login=K1ABC&password=s3cret+pass%26word", "-")};
        // target is a copy so that replace can change it. The targets of account 1 carry
        // "&ac_acct=1&".
        for (QByteArray target : CreditListTargets())
            requests << Request(target.replace("&ac_acct=1&", "&ac_acct=2&"), "K1ABC");
        for (const char* qso : {"8100", "8101", "8102"})
            requests << Request(QByteArray("/lotwuser/qsodetail?qso=") + qso, "K1ABC");
        QCOMPARE(server.Requests(), requests);
        QCOMPARE(run.CreditFile(), TestData("credits-K1ABC-2.adi"));
    }

    // Credit lists that all fail the same way: LoTW has no such DXCC account for the user (the
    // server answers 404), and one line says so in place of an error for each list and of the
    // advice to run again; the credit file stays as it was. Lists that fail the same way as the
    // first, before one is read, are named in one line.
    void listsFailingAlike_data()
    {
        // accountError says whether the job reports a missing DXCC account. failedLists is what
        // FailedLists must return.
        QTest::addColumn<QStringList>("serverArguments");
        QTest::addColumn<int>("account");
        QTest::addColumn<QByteArrayList>("log");
        QTest::addColumn<bool>("accountError");
        QTest::addColumn<int>("failedLists");

        const QByteArray notFound = "    Reason: HTTP 404 Not Found";
        const QByteArray serverError = "    Reason: HTTP 500 Internal Server Error";
        const QByteArray failed = "  Error:     Page download failed";
        // The opening lines. Only an account other than 1 gets the line naming it.
        const auto start = [](int account) {
            QByteArrayList texts{"Logging in to LotW..."};
            if (account != 1)
                texts << "Downloading DXCC account " + QByteArray::number(account) + " of K1ABC";
            return texts + QByteArrayList{"Logged in.", "\rDownloading credit lists"};
        };
        const auto noAccount = [](int account) {
            return "LoTW has no DXCC account " + QByteArray::number(account) +
                   " for this user, or it could not be read: no credit list was found.";
        };
        // Every list answers 404 for account 3. Only DXCC-M's error is logged, then one line
        // stands for all 17 failures and for the advice.
        QTest::newRow("an account LoTW does not have")
            << QStringList() << 3
            << start(3) + ListTexts({{"DXCC-M", {failed, notFound}}}) +
                   QByteArrayList{noAccount(3), FoundText(0)}
            << true << 17;
        // A 500 on every list of account 1 is reported the same way.
        QTest::newRow("every list of the first account failing")
            << QStringList{"--fail-500", "/lotwuser/accountcredits"} << 1
            << start(1) + ListTexts({{"DXCC-M", {failed, serverError}}}) +
                   QByteArrayList{noAccount(1), FoundText(0)}
            << true << 17;
        // M, CW and PH fail and RTTY is read. The summary naming CW and PH appears under RTTY, the
        // first list read, and three lists count as failed.
        QTest::newRow("the first lists alike, then one read")
            << QStringList{"--fail-500", "aw_id=DXCC-M&", "--fail-500", "aw_id=DXCC-CW&",
                           "--fail-500", "aw_id=DXCC-PH&"}
            << 1
            << start(1) +
                   ListTexts({{"DXCC-M", {failed, serverError}},
                              {"DXCC-RTTY",
                               {"  The credit lists DXCC-CW, DXCC-PH failed the same way as "
                                "DXCC-M."}}}) +
                   QByteArrayList{FoundText(7)}
            << false << 3;
        // Every list but the last gets a 500. alike collects all of them except the first, which
        // the summary names as the model.
        QStringList allButTheLast;
        QByteArrayList alike;
        for (int i = 0; i + 1 < int(AwardIds.size()); ++i) {
            allButTheLast << "--fail-500" << "aw_id=" + QString::fromLatin1(AwardIds[i]) + '&';
            if (i > 0)
                alike << AwardIds[i];
        }
        // DXCC-SAT fails another way, so the summary appears at DXCC-SAT followed by its own
        // error. No account error is reported, though all 17 failed.
        QTest::newRow("every list failing, the last another way")
            << allButTheLast + QStringList{"--no-table", "DXCC-SAT"} << 1
            << start(1) +
                   ListTexts({{"DXCC-M", {failed, serverError}},
                              {"DXCC-SAT",
                               {"  The credit lists " + alike.join(", ") +
                                    " failed the same way as DXCC-M.",
                                failed}}}) +
                   QByteArrayList{FoundText(0)}
            << false << 17;
        // After a list has been read, failures are not grouped: CW and PH each log their own
        // lines.
        QTest::newRow("a list read first: each failure has its lines")
            << QStringList{"--fail-500", "aw_id=DXCC-CW&", "--fail-500", "aw_id=DXCC-PH&"} << 1
            << start(1) +
                   ListTexts({{"DXCC-CW", {failed, serverError}},
                              {"DXCC-PH", {failed, serverError}}}) +
                   QByteArrayList{FoundText(7)}
            << false << 2;
    }

    void listsFailingAlike()
    {
        QFETCH(QStringList, serverArguments);
        QFETCH(int, account);
        QFETCH(QByteArrayList, log);
        QFETCH(bool, accountError);
        QFETCH(int, failedLists);
        SampleServerProcess server;
        QCOMPARE(server.Start(serverArguments), QString());
        DownloadTestJob run(server.BaseAddress());
        run.Fill("K1ABC", Password);
        run.Job().SetDxccAccount(account);
        // Written first so that an account error can be shown to leave these bytes untouched.
        const QByteArray older = "<EOH>\r\nthe credits of an earlier download\r\n";
        run.WriteCreditFile(older);
        QVERIFY(run.Download());
        QCOMPARE(run.Errors, QStringList());
        QStringList lines = run.LogLines();
        if (!accountError) { // the detail pages and the advice to run again follow
            // With several failures the advice ends in "them.". The rows' logs stop before the
            // detail pages, so the advice and everything from the detail heading on are cut before
            // comparing.
            QVERIFY(lines.takeLast().endsWith("run Download again to fetch them."));
            if (lines.contains("Downloading QSO data..."))
                lines = lines.mid(0, lines.indexOf("Downloading QSO data..."));
        }
        QCOMPARE(lines, PaneLines(log));
        // AccountError is non-empty exactly when the row expects the account error.
        QCOMPARE(run.Job().AccountError().isEmpty(), !accountError);
        // The file is compared only when the account error ends the download; otherwise credits
        // may have been saved.
        if (accountError)
            QCOMPARE(run.CreditFile(), older);
        QCOMPARE(run.Job().FailedLists(), failedLists);
    }

    // A credit file that can't be created ends the download with an error box after the
    // "Saving" line; "Done" is not logged.
    void saveFailure()
    {
        SampleServerProcess server;
        QCOMPARE(server.Start({}), QString());
        DownloadTestJob run(server.BaseAddress());
        run.Fill("K2XYZ", "other~pw");
        // The "missing" folder does not exist, so the file cannot be created there.
        const QString path = run.CreditFilePath() + "/missing/credits.adi";
        run.SetCreditFile(path);
        QVERIFY(run.Download());
        // The path as the system writes it (backslashes on Windows).
        QCOMPARE(run.Errors, QStringList{"Cannot create file " + QDir::toNativeSeparators(path)});
        const QStringList lines = run.LogLines();
        // The log ends at "Saving ADIF...": the "\r" before it shows as the empty line, and no
        // "Done" follows.
        QCOMPARE(lines.mid(lines.size() - 4),
                 QStringList({"    ZL2ABC", "    EA8/G3ABC", "", "Saving ADIF..."}));
        QVERIFY(!run.Job().Busy());
    }

    // The sample set the server ships with, as a demonstration downloads it.
    void builtInSampleSet()
    {
        SampleServerProcess server;
        // The server serves the data set it ships with instead of the test set.
        QCOMPARE(server.Start({}, SampleServerProcess::DataSet::BuiltInSample), QString());
        DownloadTestJob run(server.BaseAddress());
        run.Fill("K1ABC", Password);
        QVERIFY(run.Download());
        QCOMPARE(run.Errors, QStringList());
        QVERIFY(run.LogLines().contains("17 credits found."));
        // No log line may contain "Error".
        QCOMPARE(run.LogLines().filter("Error").join('\n'), QString());
        QCOMPARE(run.CreditFile(), TestData("sample-credits.adi"));
    }
};

int main(int argc, char** argv)
{
    // The application object exists before qExec runs the slots, and qExec gets the command-line
    // options.
    QCoreApplication app(argc, argv);
    TestDownload test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_download.moc"
