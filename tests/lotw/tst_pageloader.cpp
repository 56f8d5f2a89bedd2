#include "HostTool.h"
#include "TestHttpServer.h"

#include "lotw/BoundedCookieJar.h"
#include "lotw/HtmlDocument.h"
#include "lotw/PageLoader.h"

#include <QTcpServer>
#include <QtTest>

using Reply = TestHttpServer::Reply;
using Action = TestHttpServer::Action;

namespace {

const QByteArray FormType = "application/x-www-form-urlencoded";

Reply Page(const QByteArray& body, QList<std::pair<QByteArray, QByteArray>> extra = {})
{
    Reply reply;
    reply.body = body;
    reply.headers.append(extra);
    return reply;
}

} // namespace

class TestPageLoader : public QObject
{
    Q_OBJECT

private slots:
    void getRequest();
    void postRequest_data();
    void postRequest();
    void cookiesKept();
    void keepAlive();
    void closedKeptAliveConnection_data();
    void closedKeptAliveConnection();
    void redirectsFollowed();
    void httpErrors_data();
    void httpErrors();
    void noDataTimeout_data();
    void noDataTimeout();
    void slowButSteadyLoadCompletes();
    void droppedConnection_data();
    void droppedConnection();
    void connectionRefused();
    void nextNavigationReplacesRunningLoad();
    void stopEndsLoadAtOnce();
    void deadlineEndsTrickle();
    void redirectToAnotherServer_data();
    void redirectToAnotherServer();
    void cookieLimits();
};

void TestPageLoader::getRequest()
{
    TestHttpServer server;
    server.handler = [](const TestHttpServer::Request&) {
        return Page("<table id=creditsTable><tr><td><a href=\"qsodetail?qso=7\"><b>DL1ABC</b>"
                    "</a></td></tr></table><p>Your QSOs</p>",
                    {{"Content-Type", "text/html; charset=utf-8"}});
    };
    PageLoader loader(30);
    QCOMPARE(loader.ReadyState(), 4);
    QVERIFY(loader.Document()); // an empty page before the first load

    const QUrl address = server.url("/lotwuser/accountcredits?awg_id=DXCC&aw_id=DXCC-M");
    loader.Navigate(address);
    QVERIFY(loader.ReadyState() < 4); // the caller's wait relies on this
    QTRY_COMPARE(loader.ReadyState(), 4);

    QCOMPARE(loader.FailureReason(), QString());
    QCOMPARE(server.requests.size(), 1);
    const TestHttpServer::Request& request = server.requests[0];
    QVERIFY2(request.head.startsWith(
                 "GET /lotwuser/accountcredits?awg_id=DXCC&aw_id=DXCC-M HTTP/1.1\r\n"),
             request.head.constData());
    QVERIFY(!request.hasHeader("Content-Type"));
    QVERIFY(request.body.isEmpty());

    const auto document = loader.Document();
    QCOMPARE(document->url(), address);
    QVERIFY(document->body().innerText().contains("Your QSOs"));
    QCOMPARE(document->getElementById("creditsTable").getElementsByTagName("A").item(0).href(),
             server.url("/lotwuser/qsodetail?qso=7").toString());
}

void TestPageLoader::postRequest_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("login form") << QByteArray("login=N0CALL&password=pass+word%26");
    QTest::newRow("every byte value") << [] {
        QByteArray all;
        for (int byte = 0; byte < 256; ++byte)
            all.append(char(byte));
        return all;
    }();
    QTest::newRow("empty") << QByteArray("");
}

void TestPageLoader::postRequest()
{
    QFETCH(QByteArray, body);
    TestHttpServer server;
    server.handler = [](const TestHttpServer::Request&) { return Page("<p>Your QSOs</p>"); };
    PageLoader loader(30);
    loader.Navigate(server.url("/lotwuser/default"), &body);
    QTRY_COMPARE(loader.ReadyState(), 4);

    QCOMPARE(loader.FailureReason(), QString());
    QCOMPARE(server.requests.size(), 1);
    const TestHttpServer::Request& request = server.requests[0];
    QVERIFY(request.head.startsWith("POST /lotwuser/default HTTP/1.1\r\n"));
    QCOMPARE(request.header("Content-Type"), FormType);
    QCOMPARE(request.header("Content-Length"), QByteArray::number(body.size()));
    QCOMPARE(request.body, body);
    QCOMPARE(server.received, request.head + body); // nothing else, no terminating zero
}

void TestPageLoader::cookiesKept()
{
    TestHttpServer server;
    server.handler = [](const TestHttpServer::Request& request) {
        if (request.target == "/lotwuser/default")
            return Page("<p>Your QSOs</p>",
                        {{"Set-Cookie", "lotw_session=abc123; Path=/; HttpOnly"}});
        return Page("<p>credits</p>");
    };
    PageLoader loader(30);
    const QByteArray body = "login=N0CALL&password=x";
    loader.Navigate(server.url("/lotwuser/default"), &body);
    QTRY_COMPARE(loader.ReadyState(), 4);
    loader.Navigate(server.url("/lotwuser/accountcredits?aw_id=DXCC-CW"));
    QTRY_COMPARE(loader.ReadyState(), 4);
    loader.Navigate(server.url("/lotwuser/qsodetail?qso=1"));
    QTRY_COMPARE(loader.ReadyState(), 4);

    QCOMPARE(server.requests.size(), 3);
    QVERIFY(!server.requests[0].hasHeader("Cookie"));
    QCOMPARE(server.requests[1].header("Cookie"), QByteArray("lotw_session=abc123"));
    QCOMPARE(server.requests[2].header("Cookie"), QByteArray("lotw_session=abc123"));
}

void TestPageLoader::keepAlive()
{
    TestHttpServer server;
    server.handler = [](const TestHttpServer::Request&) { return Page("<p>page</p>"); };
    PageLoader loader(30);
    for (const char* path : {"/first", "/second", "/third"}) {
        loader.Navigate(server.url(path));
        QTRY_COMPARE(loader.ReadyState(), 4);
        QCOMPARE(loader.FailureReason(), QString());
    }
    QCOMPARE(server.requests.size(), 3);
    QCOMPARE(server.connections, 1);
}

// A server may close a kept-alive connection just as the next request goes out: that request
// is sent once more on a new connection, a POST too (the login). A connection that fails again,
// or a new connection closed without an answer, is the load's failure.
void TestPageLoader::closedKeptAliveConnection_data()
{
    QTest::addColumn<bool>("post");
    QTest::addColumn<int>("drops"); // the second and later requests that get no answer
    QTest::addColumn<bool>("loaded");
    QTest::newRow("GET, closed once") << false << 1 << true;
    QTest::newRow("POST, closed once") << true << 1 << true;
    QTest::newRow("closed again on the new connection") << false << 2 << false;
}

void TestPageLoader::closedKeptAliveConnection()
{
    QFETCH(bool, post);
    QFETCH(int, drops);
    QFETCH(bool, loaded);
    TestHttpServer server;
    server.handler = [&server, drops](const TestHttpServer::Request&) {
        Reply reply = Page("<p>Your QSOs</p>");
        const int n = int(server.requests.size()); // this request is the n-th
        if (n >= 2 && n < 2 + drops)
            reply.action = Action::Drop;
        return reply;
    };
    PageLoader loader(30);
    loader.Navigate(server.url("/first"));
    QTRY_COMPARE(loader.ReadyState(), 4);
    const QByteArray body = "login=N0CALL&password=x";
    loader.Navigate(server.url("/second"), post ? &body : nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(loader.ReadyState(), 4, 10000);

    QCOMPARE(server.requests.size(), 3);
    QCOMPARE(server.requests[2].target, QByteArray("/second"));
    QCOMPARE(server.requests[2].body, post ? body : QByteArray());
    QCOMPARE(server.requests[2].connection, 1);
    if (loaded) {
        QCOMPARE(loader.FailureReason(), QString());
        QCOMPARE(loader.Document()->body().innerText(), QString("Your QSOs"));
    } else {
        QVERIFY(!loader.FailureReason().isEmpty());
        QVERIFY(loader.LastOutcome().ConnectionLost);
    }
}

// The login reply of a web site is often a redirect; the page behind it is what counts.
void TestPageLoader::redirectsFollowed()
{
    TestHttpServer server;
    server.handler = [&server](const TestHttpServer::Request& request) {
        if (request.target == "/lotwuser/default") {
            Reply reply = Page("<p>moved</p>", {{"Location", "/lotwuser/home"}});
            reply.status = "303 See Other";
            return reply;
        }
        return Page("<p>Your QSOs</p>");
    };
    PageLoader loader(30);
    const QByteArray body = "login=N0CALL&password=x";
    loader.Navigate(server.url("/lotwuser/default"), &body);
    QTRY_COMPARE(loader.ReadyState(), 4);

    QCOMPARE(loader.FailureReason(), QString());
    QCOMPARE(loader.Document()->body().innerText(), QString("Your QSOs"));
    QCOMPARE(loader.Document()->url(), server.url("/lotwuser/home"));
    QCOMPARE(server.requests.size(), 2);
    QCOMPARE(server.requests[1].method, QByteArray("GET"));
    QCOMPARE(server.requests[1].target, QByteArray("/lotwuser/home"));
}

void TestPageLoader::httpErrors_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("reason");

    QTest::newRow("500") << QByteArray("500 Internal Server Error")
                         << "HTTP 500 Internal Server Error";
    QTest::newRow("503, own phrase")
        << QByteArray("503 Down For Maintenance") << "HTTP 503 Down For Maintenance";
    QTest::newRow("404 without phrase") << QByteArray("404 ") << "HTTP 404 Not Found";
    QTest::newRow("400") << QByteArray("400 Bad Request") << "HTTP 400 Bad Request";
    QTest::newRow("unusual code without phrase") << QByteArray("599 ") << "HTTP 599";
    QTest::newRow("200 is no failure") << QByteArray("200 OK") << "";
    QTest::newRow("another success code is no page")
        << QByteArray("203 Non-Authoritative") << "HTTP 203 Non-Authoritative";
    QTest::newRow("control characters in the phrase")
        << QByteArray("500 Bad\x1b[2J\x07Thing") << "HTTP 500 Bad [2J Thing";
}

void TestPageLoader::httpErrors()
{
    QFETCH(QByteArray, status);
    QFETCH(QString, reason);
    TestHttpServer server;
    server.handler = [status](const TestHttpServer::Request&) {
        Reply reply = Page("<html><body><h1>Server trouble</h1></body></html>");
        reply.status = status;
        return reply;
    };
    PageLoader loader(30);
    loader.Navigate(server.url("/lotwuser/default"));
    QTRY_COMPARE(loader.ReadyState(), 4);
    QCOMPARE(loader.FailureReason(), reason);
    // The body the server sent is the page, tested like any other.
    QCOMPARE(loader.Document()->body().innerText(), QString("Server trouble"));
}

void TestPageLoader::noDataTimeout_data()
{
    QTest::addColumn<int>("action");
    QTest::newRow("no answer") << int(Action::Silent);
    QTest::newRow("stalls in the body") << int(Action::Partial);
}

void TestPageLoader::noDataTimeout()
{
    QFETCH(int, action);
    TestHttpServer server;
    server.handler = [action](const TestHttpServer::Request&) {
        Reply reply = Page("<p>Your QSOs and a lot more</p>");
        reply.action = Action(action);
        reply.partialBytes = 6;
        return reply;
    };
    PageLoader loader(1);
    loader.Navigate(server.url("/lotwuser/default"));
    QTRY_COMPARE_WITH_TIMEOUT(loader.ReadyState(), 4, 10000);
    QCOMPARE(loader.FailureReason(), QString("connection timed out"));
    QVERIFY(!loader.Document()->body().innerText().contains("Your QSOs"));
}

// The time limit counts silence, not the length of the whole load.
void TestPageLoader::slowButSteadyLoadCompletes()
{
    TestHttpServer server;
    const QByteArray body = "<p>" + QByteArray("Your QSOs ").repeated(30) + "</p>";
    server.handler = [body](const TestHttpServer::Request&) {
        Reply reply = Page(body);
        reply.action = Action::Trickle;
        reply.chunks = 6;
        reply.chunkMs = 400;
        return reply;
    };
    PageLoader loader(1);
    loader.Navigate(server.url("/slow"));
    QTRY_COMPARE_WITH_TIMEOUT(loader.ReadyState(), 4, 10000);
    QCOMPARE(loader.FailureReason(), QString());
    QCOMPARE(loader.Document()->body().innerText().count("Your QSOs"), 30);
}

void TestPageLoader::droppedConnection_data()
{
    QTest::addColumn<int>("action");
    QTest::newRow("before the answer") << int(Action::Drop);
    QTest::newRow("inside the body") << int(Action::PartialThenDrop);
}

void TestPageLoader::droppedConnection()
{
    QFETCH(int, action);
    TestHttpServer server;
    server.handler = [action](const TestHttpServer::Request&) {
        Reply reply = Page("<p>Your QSOs and a lot more</p>");
        reply.action = Action(action);
        reply.partialBytes = 6;
        return reply;
    };
    PageLoader loader(30);
    const QByteArray body = "login=N0CALL&password=x";
    loader.Navigate(server.url("/lotwuser/default"), &body);
    QTRY_COMPARE_WITH_TIMEOUT(loader.ReadyState(), 4, 10000);
    QVERIFY(!loader.FailureReason().isEmpty());
    QVERIFY2(loader.FailureReason() != "connection timed out", qPrintable(loader.FailureReason()));
    QVERIFY(!loader.Document()->body().innerText().contains("Your QSOs"));
}

void TestPageLoader::connectionRefused()
{
    quint16 port;
    {
        QTcpServer probe; // a port that was free a moment ago and has no listener now
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    PageLoader loader(30);
    loader.Navigate(QUrl(QString("http://127.0.0.1:%1/lotwuser/default").arg(port)));
    if (HostTool::UnderWine())
        QSKIP("Wine does not report a refused connection: it times out after 30 s");
    QTRY_COMPARE_WITH_TIMEOUT(loader.ReadyState(), 4, 10000);
    QVERIFY2(loader.FailureReason().contains("refused", Qt::CaseInsensitive),
             qPrintable(loader.FailureReason()));
    QCOMPARE(loader.Document()->body().innerText(), QString());
}

void TestPageLoader::nextNavigationReplacesRunningLoad()
{
    TestHttpServer server;
    server.handler = [](const TestHttpServer::Request& request) {
        Reply reply = Page("<p>second</p>");
        if (request.target == "/hangs")
            reply.action = Action::Silent;
        return reply;
    };
    PageLoader loader(30);
    loader.Navigate(server.url("/hangs"));
    QTRY_COMPARE(server.requests.size(), 1);
    loader.Navigate(server.url("/second"));
    QTRY_COMPARE(loader.ReadyState(), 4);
    QCOMPARE(loader.FailureReason(), QString());
    QCOMPARE(loader.Document()->body().innerText(), QString("second"));
}

void TestPageLoader::stopEndsLoadAtOnce()
{
    TestHttpServer server;
    server.handler = [](const TestHttpServer::Request&) {
        Reply reply = Page("<p>Your QSOs</p>");
        reply.action = Action::Silent;
        return reply;
    };
    PageLoader loader(30);
    loader.Navigate(server.url("/lotwuser/default"));
    QTRY_COMPARE(server.requests.size(), 1);
    loader.Stop();
    QCOMPARE(loader.ReadyState(), 4);
    QCOMPARE(loader.FailureReason(), QString("stopped"));
    QCOMPARE(loader.Document()->body().innerText(), QString());
}

// A page that arrives a byte at a time never falls silent; the whole page has a deadline.
void TestPageLoader::deadlineEndsTrickle()
{
    TestHttpServer server;
    server.handler = [](const TestHttpServer::Request&) {
        Reply reply = Page("<p>" + QByteArray("Your QSOs ").repeated(10) + "</p>");
        reply.action = Action::Trickle;
        reply.chunks = 40;
        reply.chunkMs = 300;
        return reply;
    };
    PageLoader loader(1);
    loader.Navigate(server.url("/lotwuser/default"));
    QTRY_COMPARE_WITH_TIMEOUT(loader.ReadyState(), 4, 10000);
    QCOMPARE(loader.FailureReason(), QString("the page did not arrive within 4 s"));
    QVERIFY(loader.LastOutcome().TimedOut);
    QCOMPARE(loader.Document()->body().innerText(), QString());
}

void TestPageLoader::redirectToAnotherServer_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<bool>("post");
    QTest::newRow("login POST, 307") << QByteArray("307 Temporary Redirect") << true;
    QTest::newRow("login POST, 308") << QByteArray("308 Permanent Redirect") << true;
    QTest::newRow("GET, 302") << QByteArray("302 Found") << false;
}

// Nothing is sent to another server, a login's password least of all.
void TestPageLoader::redirectToAnotherServer()
{
    QFETCH(QByteArray, status);
    QFETCH(bool, post);
    TestHttpServer other;
    TestHttpServer server;
    const QByteArray location = other.url("/lotwuser/default").toEncoded();
    server.handler = [&](const TestHttpServer::Request&) {
        Reply reply = Page("<p>Your QSOs</p>", {{"Location", location}});
        reply.status = status;
        return reply;
    };
    PageLoader loader(30);
    const QByteArray body = "login=N0CALL&password=secret";
    loader.Navigate(server.url("/lotwuser/default"), post ? &body : nullptr);
    QTRY_COMPARE(loader.ReadyState(), 4);
    QCOMPARE(loader.FailureReason(),
             QStringLiteral("redirected to another server: 127.0.0.1:%1").arg(other.port()));
    QCOMPARE(loader.Document()->body().innerText(), QString());
    QCoreApplication::processEvents();
    QCOMPARE(other.connections, 0);
    QCOMPARE(server.requests.size(), 1);
}

// As browsers bound them: no cookie over 4 KiB, at most 50 kept.
void TestPageLoader::cookieLimits()
{
    TestHttpServer server;
    server.handler = [](const TestHttpServer::Request& request) {
        if (request.target != "/lotwuser/default")
            return Page("<p>credits</p>");
        QList<std::pair<QByteArray, QByteArray>> cookies{
            {"Set-Cookie", "session=abc; Path=/"},
            {"Set-Cookie", "big=" + QByteArray(5000, 'x') + "; Path=/"}};
        for (int i = 0; i < 60; ++i)
            cookies.append({"Set-Cookie", "c" + QByteArray::number(i) + "=1; Path=/"});
        return Page("<p>Your QSOs</p>", cookies);
    };
    PageLoader loader(30);
    loader.Navigate(server.url("/lotwuser/default"));
    QTRY_COMPARE(loader.ReadyState(), 4);
    loader.Navigate(server.url("/lotwuser/accountcredits"));
    QTRY_COMPARE(loader.ReadyState(), 4);
    const QByteArray sent = server.requests[1].header("Cookie");
    QVERIFY(sent.contains("session=abc"));
    QVERIFY(!sent.contains("big="));
    QCOMPARE(sent.split(';').size(), BoundedCookieJar::MostCookies);
}

QTEST_GUILESS_MAIN(TestPageLoader)
#include "tst_pageloader.moc"
