/*
 * Runs a whole download against a sample server process that the --misbehave arguments tell to
 * answer one matching request badly. Each run then checks the log, the credit file, the failed
 * list and page counts, the growth of peak memory and the page cache, and checks that a second
 * loopback server got no connection. Each data row gives the server arguments, the settings, the
 * log patterns, the expected file, both failure counts and a memory bound. The helpers build
 * expected files from the reference credit file: the whole file, the file without some calls'
 * records, and the older file. Every run writes that older file first, so a row expecting "old"
 * proves that a run which read nothing left the file untouched.
 */
#include "DownloadTestJob.h"
#include "ProcessLimits.h"
#include "SampleServerProcess.h"

#include "download/DetailPageCache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <stdexcept>

// The download against a server that answers badly, as broken networks, proxies and failing
// or compromised servers do: only a complete answer is a page, time and memory stay bounded,
// and nothing goes to another server (a second loopback server counts what reaches it).
class TestDownloadMisbehaving : public QObject
{
    Q_OBJECT

    static constexpr const char* Password = "s3cret pass&word";
    // The detail page that most rows name through "qso=1001". When it fails, the W1AW records are
    // missing from the file, and misbehaving() looks this address up in the cache to make sure it
    // was not stored.
    static constexpr const char* W1aw = "/lotwuser/qsodetail?qso=1001";

    // Trims every line, which also drops the CR of CRLF endings, and removes empty lines, so the
    // comparisons do not depend on how the reference file was saved. When the file cannot be
    // opened it throws std::runtime_error instead of returning an empty list.
    static QByteArrayList ReferenceLines()
    {
        QFile file(QStringLiteral(DXCC_TEST_DATA "/download/credits-K1ABC.adi"));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("missing test data credits-K1ABC.adi");
        QByteArrayList lines = file.readAll().split('\n');
        for (QByteArray& line : lines)
            line = line.trimmed();
        lines.removeAll(QByteArray());
        return lines;
    }

    // Ends every line, the last one included, with CRLF, the ending the downloaded credit file is
    // compared with. An empty list gives an empty array.
    static QByteArray Join(const QByteArrayList& lines)
    {
        QByteArray out;
        for (const QByteArray& line : lines)
            out += line + "\r\n";
        return out;
    }

    // The reference credit file without the records of these calls.
    static QByteArray ReferenceWithout(const QByteArrayList& calls)
    {
        QByteArrayList lines = ReferenceLines();
        // A record is matched by its leading CALL field with its length, so W1AW gives the prefix
        // "<CALL:4>W1AW<". A call that is only the start of another, such as W1 against W1AW,
        // therefore removes nothing else.
        lines.removeIf([&](const QByteArray& line) {
            for (const QByteArray& call : calls)
                if (line.startsWith("<CALL:" + QByteArray::number(call.size()) + '>' + call + '<'))
                    return true;
            return false;
        });
        return Join(lines);
    }

    // The credit file an earlier run left: three records.
    static QByteArray OlderFile() { return Join(ReferenceLines().mid(0, 4)); }

    // AddressSanitizer keeps freed memory in quarantine (256 MB by default), so under it the
    // peak says nothing about what the loader held.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool PeakMemoryTells = false;
#else
    static constexpr bool PeakMemoryTells = true;
#endif

    // Peak memory of the whole test process in KiB. Because it is a peak, only memory taken above
    // the value read before the download shows as growth.
    static long PeakKiB()
    {
        return ProcessLimits::PeakMemoryKiB();
    }

private slots:
    void misbehaving_data()
    {
        QTest::addColumn<QStringList>("serverArguments"); // %OTHER%: the other server
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>(
            "lines"); // must be logged in this order (a regular expression each)
        QTest::addColumn<QByteArray>("creditFile"); // "old": the older file stays
        QTest::addColumn<int>("failedLists");
        QTest::addColumn<int>("failedPages");
        QTest::addColumn<int>("mostGrowthMiB"); // of the process's peak memory; 0: not checked

        // Escapes the address so that its "?" and "." match literally inside the log patterns
        // built from it.
        const QString w1aw = QRegularExpression::escape(QString::fromLatin1(W1aw));
        // A failed detail page is logged with its URL, so this pattern ends in the escaped
        // address. A failed list is logged with no URL and one more space before "Page".
        const QString pageFailed = "^  Error:    Page download failed\\. URL: .*" + w1aw + "$";
        const QString listFailed = QStringLiteral("^  Error:     Page download failed$");
        // Both sets shorten retry waits to 1 ms per logged second. Only the trickle row uses the 1
        // s page timeout.
        const QStringList timeout{"PageTimeout=1", "RetryWaitMsPerSecond=1"};
        const QStringList quick{"PageTimeout=3", "RetryWaitMsPerSecond=1"};
        // noW1aw is expected wherever the qso=1001 page fails, and all wherever every page is
        // read.
        const QByteArray noW1aw = ReferenceWithout({"W1AW"});
        const QByteArray all = Join(ReferenceLines());

        // A page cut short fails only that page: one failed page and no failed list, and all other
        // records are saved.
        QTest::newRow("cut short of its Content-Length")
            << QStringList{"--misbehave", "cut-length", "qso=1001"} << quick
            << QStringList{pageFailed, "^    Reason: the answer was cut off \\("} << noW1aw << 0
            << 1 << 0;
        // Two arguments cover both spellings of the detail path, so every detail page fails, 7 of
        // them. With no page read, the older file is kept and the summary counts the 7 pages.
        QTest::newRow("every detail page cut off keeps the older file")
            << QStringList{"--misbehave", "cut-length", "qsodetail",
                           "--misbehave", "cut-length", "QSODetail"}
            << quick
            << QStringList{"^    Reason: the answer was cut off \\(",
                           "^No detail page could be read; the credit file was left as it was\\.$",
                           "^Done$",
                           "^0 credit lists and 7 detail pages could not be read; run Download "
                           "again to fetch them\\.$"}
            << QByteArray("old") << 0 << 7 << 0;
        // A list cut inside a chunk counts as one failed list, and the expected file then lacks
        // the ZS1ZZZ record.
        QTest::newRow("credit list cut inside a chunk")
            << QStringList{"--misbehave", "cut-chunk", "aw_id=DXCC-CHAL&"} << quick
            << QStringList{"^  DXCC-CHAL$", listFailed, "^    Reason: the answer was cut off \\("}
            << ReferenceWithout({"ZS1ZZZ"}) << 1 << 0 << 0;
        // A 500 status fails the login even when the body is a good page. A failed login counts no
        // failed list or page and keeps the older file.
        QTest::newRow("login answered 500 with a good page")
            << QStringList{"--misbehave", "error-status", "/lotwuser/default"} << quick
            << QStringList{"^  Login failed: HTTP 500 Internal Server Error$"} << QByteArray("old")
            << 0 << 0 << 0;
        // The body never ends, so reading stops at the 16 MiB page limit. The 48 MiB bound on peak
        // growth shows the loader did not keep buffering past it.
        QTest::newRow("endless body")
            << QStringList{"--misbehave", "endless", "qso=1001"} << quick
            << QStringList{pageFailed, "^    Reason: the page is larger than 16 MiB$"} << noW1aw
            << 0 << 1 << 48;
        // A declared length of 10^15 is refused at the same 16 MiB limit, and the 8 MiB bound
        // shows nothing was allocated by the declared length.
        QTest::newRow("Content-Length of 10^15")
            << QStringList{"--misbehave", "huge-length", "qso=1001"} << quick
            << QStringList{pageFailed, "^    Reason: the page is larger than 16 MiB$"} << noW1aw
            << 0 << 1 << 8;
        // Header lines folded without end hit the 64 KiB head limit. The 8 MiB growth bound shows
        // the head was not held beyond it.
        QTest::newRow("header folded on and on")
            << QStringList{"--misbehave", "folded-headers", "qso=1001"} << quick
            << QStringList{pageFailed,
                           "^    Reason: malformed answer: the head is larger than 64 KiB$"}
            << noW1aw << 0 << 1 << 8;
        // With PageTimeout=1, a login answer sent a little at a time fails on time rather than on
        // size.
        QTest::newRow("login trickles")
            << QStringList{"--misbehave", "trickle", "/lotwuser/default"} << timeout
            << QStringList{"^  Login failed: the page did not arrive within 4 s$"}
            << QByteArray("old") << 0 << 0 << 0;
        // Interim answers are counted, and more than 10 makes the answer malformed instead of
        // being skipped forever.
        QTest::newRow("1000 interim answers")
            << QStringList{"--misbehave", "interim-flood", "qso=1001"} << quick
            << QStringList{pageFailed,
                           "^    Reason: malformed answer: more than 10 interim answers$"}
            << noW1aw << 0 << 1 << 0;
        // An oversized cookie is dropped without failing the login, and the run reads every page.
        QTest::newRow("cookie over 4 KiB is not kept")
            << QStringList{"--misbehave", "huge-cookie", "/lotwuser/default"} << quick
            << QStringList{"^Logged in\\.$", "^Done$"} << all << 0 << 0 << 0;
        // A redirect of the login POST to the other server fails the login. The pattern takes any
        // port because the other server listens on a port chosen at run time.
        QTest::newRow("login POST redirected to another server")
            << QStringList{"--misbehave", "redirect-away", "/lotwuser/default"} << quick
            << QStringList{"^  Login failed: redirected to another server: 127\\.0\\.0\\.1:\\d+$"}
            << QByteArray("old") << 0 << 0 << 0;
        QTest::newRow("credit list redirected to another server")
            << QStringList{"--misbehave", "redirect-away", "aw_id=DXCC-CHAL&"} << quick
            << QStringList{"^  DXCC-CHAL$", listFailed,
                           "^    Reason: redirected to another server: 127\\.0\\.0\\.1:\\d+$"}
            << ReferenceWithout({"ZS1ZZZ"}) << 1 << 0 << 0;
        // Links that point to the other server are left out and counted, not followed, and the
        // file is still complete.
        QTest::newRow("links to another server")
            << QStringList{"--misbehave", "links-away", "aw_id=DXCC-M&"} << quick
            << QStringList{"^  DXCC-M$", "^  2 links to another server were left out\\.$", "^Done$"}
            << all << 0 << 0 << 0;
        // Links resolved against a foreign <base href> count as foreign, 6 of them. The ZS1ZZZ
        // record is then missing even though no list counts as failed.
        QTest::newRow("<base href> of another server")
            << QStringList{"--misbehave", "base-away", "aw_id=DXCC-CHAL&"} << quick
            << QStringList{"^  DXCC-CHAL$", "^  6 links to another server were left out\\.$",
                           "^Done$"}
            << ReferenceWithout({"ZS1ZZZ"}) << 0 << 0 << 0;
        // Nesting deeper than 500 levels fails the page and counts as one failed page.
        QTest::newRow("100,000 nested tables")
            << QStringList{"--misbehave", "deep", "qso=1001"} << quick
            << QStringList{pageFailed, "^    Reason: the page is nested more than 500 levels deep$"}
            << noW1aw << 0 << 1 << 0;
        // The expected file has the W1AW call as it comes out of the broken page, "W1 AW", with
        // the length field recounted to 5.
        QByteArray brokenValues = all;
        brokenValues.replace("<CALL:4>W1AW<", "<CALL:5>W1 AW<");
        QTest::newRow("line break inside a value")
            << QStringList{"--misbehave", "line-breaks", "qso=1001"} << quick
            << QStringList{"^    W1 AW$", "^Done$"} << brokenValues << 0 << 0 << 0;
        // The reason phrase must be logged without its control characters. misbehaving() also
        // rejects any character below 32 on any log line.
        QTest::newRow("control characters in the reason phrase")
            << QStringList{"--misbehave", "reason-control", "qso=1001"} << quick
            << QStringList{pageFailed, "^    Reason: HTTP 500 Internal  \\[31mServer  Error$"}
            << noW1aw << 0 << 1 << 0;
    }

    void misbehaving()
    {
        QFETCH(QStringList, serverArguments);
        QFETCH(QStringList, settings);
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, creditFile);
        QFETCH(int, failedLists);
        QFETCH(int, failedPages);
        QFETCH(int, mostGrowthMiB);

        // This listener is handed to the sample server as the target of its redirects and foreign
        // links. Every connection it receives is counted and dropped at once.
        QTcpServer other; // nothing may reach it
        int otherConnections = 0;
        QVERIFY(other.listen(QHostAddress::LocalHost));
        connect(&other, &QTcpServer::newConnection, this, [&] {
            // Drains every pending connection, because one newConnection signal can stand for
            // several.
            while (QTcpSocket* socket = other.nextPendingConnection()) {
                ++otherConnections;
                socket->abort();
                socket->deleteLater();
            }
        });
        // Appended after the row's own arguments, so every row gets the address with the port this
        // listener was given.
        serverArguments << "--other-server"
                        << QStringLiteral("http://127.0.0.1:%1").arg(other.serverPort());

        SampleServerProcess server;
        // Start returns an error text, and an empty text means the server runs.
        QCOMPARE(server.Start(serverArguments), QString());
        DownloadTestJob run(server.BaseAddress(), settings);
        // Writing the older file before the run lets the "old" rows prove that a run which read no
        // page left the file as it was.
        run.WriteCreditFile(OlderFile());
        run.Fill("K1ABC", Password);
        // The peak is read just before and after Download, so the growth counts only what the
        // download took.
        const long peakBefore = PeakKiB();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(run.Download());
        const long growthKiB = PeakKiB() - peakBefore;

        const QStringList log = run.LogLines();
        const QString shown = log.join(u'\n');
        // The patterns must match in order but not on consecutive lines. The search for each
        // pattern resumes at the line where the previous one matched, so two patterns may match
        // the same line.
        qsizetype at = 0;
        for (const QString& line : lines) {
            const QRegularExpression pattern(line);
            while (at < log.size() && !pattern.match(log[at]).hasMatch())
                ++at;
            // A failure message shows the last 800 characters of the log.
            QVERIFY2(at < log.size(),
                     qPrintable("no line " + line + " in order in\n" + shown.right(800)));
        }
        // Any character below 32, tab included, fails the row, whether it came from the server or
        // from the program.
        for (const QString& line : log)
            for (const QChar c : line)
                QVERIFY2(c.unicode() >= 32, qPrintable("a control character in: " + line));
        QCOMPARE(run.Errors, QStringList());
        // The row's "old" marker stands for the file written before the run.
        QCOMPARE(run.CreditFile(), creditFile == "old" ? OlderFile() : creditFile);
        QCOMPARE(run.Job().FailedLists(), failedLists);
        QCOMPARE(run.Job().FailedPages(), failedPages);
        // With one failure the summary must end "fetch it.", with more than one "fetch them.".
        if (failedLists + failedPages > 0)
            QVERIFY2(log.last().endsWith(failedLists + failedPages == 1
                                             ? "could not be read; run Download again to fetch it."
                                             : "could not be read; run Download again to fetch "
                                               "them."),
                     qPrintable(shown));
        // Skipped when the row gives 0 or when sanitizer quarantine makes the peak meaningless.
        if (mostGrowthMiB > 0 && PeakMemoryTells)
            QVERIFY2(growthKiB < mostGrowthMiB * 1024,
                     qPrintable(QStringLiteral("peak memory grew by %1 KiB").arg(growthKiB)));
        // A failed page is never cached.
        DetailPageCache cache(run.CachePath("K1ABC"), "K1ABC", server.BaseAddress());
        // Load returns an error text. It must load cleanly after a failed run too.
        QCOMPARE(cache.Load(), QString());
        // Only the qso=1001 page is looked up, since that is the page the failing rows make fail.
        if (failedPages > 0)
            QVERIFY(!cache.Find((server.BaseAddress() + W1aw).toLatin1()));
        // A connection to the other server may still be waiting in the event queue. Processing
        // events lets the handler count it before the check.
        QCoreApplication::processEvents(); // a connection attempt still queued
        QCOMPARE(otherConnections, 0);
    }
};

int main(int argc, char** argv)
{
    // The application object supplies the event loop that the sockets and the listener need.
    QCoreApplication app(argc, argv);
    TestDownloadMisbehaving test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_downloadmisbehaving.moc"
