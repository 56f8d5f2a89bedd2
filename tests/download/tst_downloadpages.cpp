/*
 * Tests the reading steps of CreditDownload one at a time, using a FakePageLoader that serves
 * pages from memory and records navigations, posted bodies and how often the ready state was read.
 * init builds a fresh loader, report and job for each test function, and cleanup destroys them in
 * reverse order, the job first, because it was built on the other two. The detail tests fill
 * CreditLinks, QsoDetails and AdifLines by hand and call ReadQsoDetail for one index. The list
 * tests call ReadCreditList, and the login tests call LoginToLotw. The wait tests call LoadPage on
 * a loader set to complete late.
 */
#include "FakePageLoader.h"
#include "RecordingReport.h"

#include "adif/CreditLinkList.h"
#include "adif/QsoDetailList.h"
#include "download/CreditDownload.h"

#include <QCoreApplication>
#include <QFile>
#include <QtTest>

#include <stdexcept>

// How the download reads its pages, with pages served from memory: the login reply, the
// credit lists and the QSO detail pages, and how a page load is waited for.
class TestDownloadPages : public QObject
{
    Q_OBJECT

    static constexpr const char* Base = "https://lotw.example";
    // The address that the detail tests place at the index they read.
    static constexpr const char* DetailAddress = "https://lotw.example/lotwuser/qsodetail?qso=1";
    // The address that ReadCreditList(1) is expected to navigate to.
    static constexpr const char* ListAddress =
        "https://lotw.example/lotwuser/accountcredits?"
        "awg_id=DXCC&ac_acct=1&ac_view=allc&aw_id=DXCC-CW&ac_order=1";

    // Rebuilt by init for every test function, so no state leaks from one test to the next.
    std::unique_ptr<FakePageLoader> loader;
    std::unique_ptr<RecordingReport> report;
    std::unique_ptr<CreditDownload> job;

    // Throws std::runtime_error when the test data file cannot be opened.
    static QByteArray Page(const QString& name)
    {
        QFile file(QStringLiteral(DXCC_TEST_DATA "/download/") + name);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("missing test data " + name.toStdString());
        return file.readAll();
    }

    // Copies the entries in order into a list, so that QCOMPARE can print both sides when they
    // differ.
    static QByteArrayList Entries(const QsoDetailList& details)
    {
        QByteArrayList entries;
        for (int i = 0; i < details.Count(); ++i)
            entries << details.At(i);
        return entries;
    }

    static QByteArrayList Links(const CreditLinkList& links)
    {
        QByteArrayList entries;
        for (int i = 0; i < links.Count(); ++i)
            entries << links.At(i);
        return entries;
    }

    // What the call raised; empty when it returned.
    static QString Raised(const std::function<void()>& call)
    {
        // Only std::exception is caught. Anything else propagates and fails the test function
        // instead of being reported as a message.
        try {
            call();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

private slots:
    void init()
    {
        // The loader must exist before the job, since the job is constructed with it and the
        // report.
        loader = std::make_unique<FakePageLoader>();
        report = std::make_unique<RecordingReport>();
        job = std::make_unique<CreditDownload>(*loader, *report);
        job->SetAccount("N0CALL", "pw", QString::fromLatin1(Base));
    }
    void cleanup()
    {
        // Reverse order of creation: the job goes first, while the loader and report it was given
        // still exist.
        job.reset();
        report.reset();
        loader.reset();
    }

    void detailRows_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QByteArrayList>("details");
        QTest::addColumn<QByteArray>("record");
        // The expected record shows how cells become ADIF fields. The date and time split into
        // QSO_DATE and TIME_ON, the mode keeps only "SSB", and DXCC keeps only the number in
        // parentheses.
        QTest::newRow("sections, cells and nested rows")
            << "detail-sections.html"
            << QByteArrayList{"Worked=N0CALL", "Date/Time=2004-05-06 12:34:56", "Band=20M",
                              "Mode=SSB (PHONE)", "DXCC=EXAMPLE ISLAND (123)"}
            << QByteArray(
                   "<CALL:6>N0CALL<QSO_DATE:8>20040506<TIME_ON:6>123456<BAND:3>20M<MODE:3>SSB"
                   "<DXCC:3>123<QSL_RCVD:1>V<CREDIT_GRANTED:4>DXCC<EOR>");
        // Here the expected record has no DXCC field, and the entries keep the label spelled BAND
        // as in the page.
        QTest::newRow("repeated heading and labels, empty value")
            << "detail-repeats.html"
            << QByteArrayList{"Worked=N0CALL", "Date/Time=2004-05-06 12:34:56", "BAND=20M",
                              "Mode=CW (CW)"}
            << QByteArray("<CALL:6>N0CALL<QSO_DATE:8>20040506<TIME_ON:6>123456<BAND:3>20M<MODE:2>CW"
                          "<QSL_RCVD:1>V<CREDIT_GRANTED:4>DXCC<EOR>");
    }

    void detailRows()
    {
        QFETCH(QString, page);
        QFETCH(QByteArrayList, details);
        QFETCH(QByteArray, record);
        CreditDownload& download = *job;
        loader->AddPage(DetailAddress, Page(page));
        download.CreditLinks->Add(DetailAddress);
        // A value left over from an earlier page must be gone after a successful read, since the
        // expected entries do not contain it.
        download.QsoDetails->SetValue("Left", "from the page before");
        *download.AdifLines = {"<EOH>"};

        // A successful read raises nothing, navigates exactly once to the detail address and posts
        // no body for that navigation.
        QCOMPARE(Raised([&] { download.ReadQsoDetail(0); }), QString());
        QCOMPARE(loader->Navigated, QStringList{DetailAddress});
        QCOMPARE(loader->PostBodies.value(0), std::nullopt);
        QCOMPARE(Entries(*download.QsoDetails), details);
        // The new record is appended after the lines already there, and the header stays first.
        QCOMPARE(*download.AdifLines, QByteArrayList({"<EOH>", record}));
    }

    // A page that fails its test adds no record and leaves the detail rows as they were.
    void detailFailures_data()
    {
        QTest::addColumn<QString>("page"); // empty: the server has no such page
        QTest::newRow("no \"Worked Station\" in the page") << "detail-no-text.html";
        QTest::newRow("no heading row") << "detail-no-heading.html";
        QTest::newRow("failed load") << QString();
    }

    // Reading index 1 with another link before it checks that the index picks the link and that
    // the error names the second address.
    void detailFailures()
    {
        QFETCH(QString, page);
        CreditDownload& download = *job;
        if (!page.isEmpty())
            loader->AddPage(DetailAddress, Page(page));
        download.CreditLinks->Add("https://lotw.example/lotwuser/qsodetail?qso=0");
        download.CreditLinks->Add(DetailAddress);
        // A row set before the read must survive the failure unchanged, and no record may be
        // added.
        download.QsoDetails->SetValue("Worked", "K1ABC");
        *download.AdifLines = {"<EOH>"};

        // The raised message starts with three spaces and ends with the address that failed.
        QCOMPARE(Raised([&] { download.ReadQsoDetail(1); }),
                 QString("   Page download failed. URL: ") + DetailAddress);
        QCOMPARE(Entries(*download.QsoDetails), QByteArrayList{"Worked=K1ABC"});
        QCOMPARE(*download.AdifLines, QByteArrayList{"<EOH>"});
    }

    // The links found in the list are appended after the one already present, in page order. Only
    // qso=1, 3 and 5 of list-mixed.html are expected to be taken.
    void creditList()
    {
        CreditDownload& download = *job;
        loader->AddPage(ListAddress, Page("list-mixed.html"));
        download.CreditLinks->Add("https://lotw.example/lotwuser/qsodetail?qso=0");
        QCOMPARE(Raised([&] { download.ReadCreditList(1); }), QString());
        QCOMPARE(loader->Navigated, QStringList{ListAddress});
        QCOMPARE(Links(*download.CreditLinks),
                 QByteArrayList({"https://lotw.example/lotwuser/qsodetail?qso=0",
                                 "https://lotw.example/lotwuser/qsodetail?qso=1",
                                 "https://lotw.example/lotwuser/qsodetail?qso=3",
                                 "https://lotw.example/lotwuser/qsodetail?qso=5"}));
    }

    void creditListFailures_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("\"creditsTable\" without the element") << "list-named-only.html";
        QTest::newRow("no credits table") << "list-no-table.html";
    }

    void creditListFailures()
    {
        QFETCH(QString, page);
        CreditDownload& download = *job;
        loader->AddPage(ListAddress, Page(page));
        // Both pages raise the same four-space message and add no link.
        QCOMPARE(Raised([&] { download.ReadCreditList(1); }), QString("    Page download failed"));
        QCOMPARE(download.CreditLinks->Count(), 0);
    }

    void loginReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("logged in") << QByteArray("<p>Your QSOs</p>") << QString();
        // The wrong-password text wins even when the success text also appears, and earlier in the
        // page.
        QTest::newRow("wrong password comes first")
            << QByteArray("<p>Your QSOs</p><p>Username/password incorrect</p>")
            << "Username/password incorrect";
        // The success text is matched case-sensitively, so a lower-case version counts as a failed
        // page.
        QTest::newRow("other letter case")
            << QByteArray("<p>your qsos</p>") << "Page download failed";
        // Text found only inside an attribute does not count, only the page's shown text does.
        QTest::newRow("text only in the mark-up")
            << QByteArray("<a title=\"Your QSOs\" href=\"x\">list</a>") << "Page download failed";
    }

    void loginReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        loader->AddPage("https://lotw.example/lotwuser/default",
                        "<html><body>" + reply + "</body></html>");
        QCOMPARE(Raised([&] { job->LoginToLotw(); }), error);
    }

    // The body is built from the fields' bytes in the program's code page, form-encoded.
    void loginBody()
    {
        loader->AddPage("https://lotw.example/lotwuser/default", "<p>Your QSOs</p>");
        // Each non-ASCII character becomes one %XX byte, for example "%fc" and "%e9". Spaces
        // become "+", and "+", "&", "=" and "~" are percent-encoded with lower-case hex.
        job->SetAccount(QString::fromUtf8("J\u00fcrgen X"), QString::fromUtf8("a b+c&d=\u00e9~"),
                        QString::fromLatin1(Base));
        QCOMPARE(Raised([&] { job->LoginToLotw(); }), QString());
        QCOMPARE(loader->Navigated, QStringList{"https://lotw.example/lotwuser/default"});
        QCOMPARE(loader->PostBodies.value(0),
                 std::optional<QByteArray>("login=J%fcrgen+X&password=a+b%2bc%26d%3d%e9%7e"));
    }

    // The wait tests the ready state before it processes anything, processes waiting events
    // while the page loads, and sleeps rather than polls while nothing happens.
    void loadPageWaits_data()
    {
        QTest::addColumn<int>("passes");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("eventsProcessed");
        // When the page is complete at once, the ready state is read first and no event is
        // processed, so the queued call is still pending.
        QTest::newRow("complete at once") << 0 << 0 << false;
        // Passes and delay give two ways of arriving late, and in either case LoadPage must
        // process events while it waits.
        QTest::newRow("complete after three passes") << 3 << 0 << true;
        QTest::newRow("complete after 300 ms") << 0 << 300 << true;
    }

    void loadPageWaits()
    {
        QFETCH(int, passes);
        QFETCH(int, delayMs);
        QFETCH(bool, eventsProcessed);
        loader->PassesToComplete = passes;
        loader->DelayMs = delayMs;
        loader->AddPage(DetailAddress, "<p>page</p>");
        bool processed = false;
        // This queued call runs only when events are processed, which shows whether LoadPage
        // processed them.
        QMetaObject::invokeMethod(
            this, [&processed] { processed = true; }, Qt::QueuedConnection);

        job->LoadPage(DetailAddress);
        // LoadPage returns only after the fake loader's ready state has reached 4.
        QCOMPARE(loader->ReadyState(), 4);
        QCOMPARE(processed, eventsProcessed);
        // Each pass waits for an event; a spinning wait would test thousands of times.
        QVERIFY2(loader->ReadyStateReads < 50,
                 qPrintable(QString::number(loader->ReadyStateReads)));
        // Runs the queued call if LoadPage did not, so it runs while the captured flag is still
        // alive.
        QCoreApplication::processEvents();
        QVERIFY(processed);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestDownloadPages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_downloadpages.moc"
