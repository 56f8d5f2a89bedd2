/*
 * Tests that a PageLoader ends with a failure, and sends nothing readable, when a TLS certificate
 * fails verification, and that it follows a redirect only from https to https. Each certificate is
 * made with the openssl command line in a temporary folder. Trust marks one as trusted by adding
 * it to Qt's process-wide default SSL configuration, which cleanup puts back after each run. Every
 * case navigates with a made-up login body, waits until ReadyState reaches 4, and then checks
 * FailureReason, the document and what the servers or the recording proxy saw.
 */
#include "TestHttpServer.h"
#include "TestRecordingProxy.h"

#include "lotw/HtmlDocument.h"
#include "lotw/PageLoader.h"

#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>
#include <QtTest>

using Reply = TestHttpServer::Reply;

namespace {

// A certificate and its key, made for this run and never stored anywhere else.
struct Identity
{
    QSslCertificate certificate;
    QSslKey key;
};

// Starts from the current default configuration and sets the given certificate and key as the
// server's own identity.
QSslConfiguration ServerConfiguration(const Identity& identity)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(identity.certificate);
    configuration.setPrivateKey(identity.key);
    configuration.setPeerVerifyMode(
        QSslSocket::VerifyNone); // the server asks for no client certificate
    return configuration;
}

// A 302 answer whose Location header carries the address as Latin-1. The body is not "Your QSOs",
// so a loader that showed the redirect page instead of following it fails the followed case.
Reply Redirect(const QString& location)
{
    Reply reply;
    reply.status = "302 Found";
    reply.headers.append({"Location", location.toLatin1()});
    reply.body = "<p>moved</p>";
    return reply;
}

} // namespace

class TestPageLoaderTls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void certificateRefused_data();
    void certificateRefused();
    void redirects_data();
    void redirects();

private:
    Identity MakeIdentity(const QString& name, const QString& subjectAltName);
    void Trust(const Identity& identity);

    QTemporaryDir folder;
    // The default SSL configuration as it was before any Trust. cleanup restores it so that a
    // trust added in one case does not carry into the next.
    QSslConfiguration originalDefault;
    Identity loopback;  // for 127.0.0.1
    Identity otherHost; // for a different host name
};

Identity TestPageLoaderTls::MakeIdentity(const QString& name, const QString& subjectAltName)
{
    const QString certificatePath = folder.filePath(name + "-cert.pem");
    const QString keyPath = folder.filePath(name + "-key.pem");
    QProcess openssl;
    // Makes a self-signed certificate on a P-256 EC key valid for two days. The key is written
    // unencrypted (-nodes) so QSslKey can read it without a pass phrase. The subjectAltName given
    // here is what the loader's host check compares against.
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                              "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                              "/CN=" + name, "-addext", "subjectAltName=" + subjectAltName,
                              "-keyout", keyPath, "-out", certificatePath});
    // Waits at most 60 s. A timeout or a nonzero exit stops the whole test program with openssl's
    // error output, because no case can run without the certificates.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        qFatal("openssl could not make a test certificate: %s %s",
               qPrintable(openssl.errorString()), openssl.readAllStandardError().constData());
    QFile certificateFile(certificatePath);
    QFile keyFile(keyPath);
    if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        qFatal("test certificate files missing");
    // The key is read as EC because the openssl command made an EC key.
    Identity identity{QSslCertificate(&certificateFile, QSsl::Pem),
                      QSslKey(&keyFile, QSsl::Ec, QSsl::Pem)};
    if (identity.certificate.isNull() || identity.key.isNull())
        qFatal("test certificate not readable");
    return identity;
}

void TestPageLoaderTls::Trust(const Identity& identity)
{
    // Adds to whatever the default already holds, so trusts pile up until cleanup resets the
    // default.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(identity.certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void TestPageLoaderTls::initTestCase()
{
    QVERIFY(QSslSocket::supportsSsl());
    QVERIFY(folder.isValid());
    // Taken before any Trust, so it is the untouched default.
    originalDefault = QSslConfiguration::defaultConfiguration();
    loopback = MakeIdentity("loopback", "IP:127.0.0.1");
    otherHost = MakeIdentity("lotw.example.org", "DNS:lotw.example.org");
}

void TestPageLoaderTls::cleanup()
{
    QSslConfiguration::setDefaultConfiguration(originalDefault);
}

void TestPageLoaderTls::certificateRefused_data()
{
    QTest::addColumn<bool>("otherName");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QString>("problem");

    // In the first row the loopback certificate is left untrusted, so only its self-signing is
    // reported. In the second row the other-host certificate is trusted, so the name mismatch is
    // the only problem left.
    QTest::newRow("self-signed, not trusted") << false << false << "self-signed";
    QTest::newRow("trusted, for another host")
        << true << true << "host name did not match any of the valid hosts";
}

// The certificate check fails before anything of the request leaves the computer.
void TestPageLoaderTls::certificateRefused()
{
    QFETCH(bool, otherName);
    QFETCH(bool, trusted);
    QFETCH(QString, problem);
    const Identity& identity = otherName ? otherHost : loopback;
    if (trusted)
        Trust(identity);

    TestHttpServer server(ServerConfiguration(identity));
    server.handler = [](const TestHttpServer::Request&) {
        Reply reply;
        reply.body = "<p>Your QSOs</p>";
        return reply;
    };
    // Forwards to the server's port and records the raw bytes each side sends. The loader talks to
    // the proxy, so the handshake still reaches the real server.
    TestRecordingProxy wire(server.port());
    PageLoader loader(30);
    const QByteArray body = "login=N0CALL&password=made-up-secret";
    loader.Navigate(QUrl(QString("https://127.0.0.1:%1/lotwuser/default").arg(wire.port())), &body);
    // Both success and failure end at ReadyState 4. The case waits up to 20 s for it.
    QTRY_COMPARE_WITH_TIMEOUT(loader.ReadyState(), 4, 20000);

    const QString reason = loader.FailureReason();
    QVERIFY2(reason.startsWith("TLS certificate error: "), qPrintable(reason));
    QVERIFY2(reason.contains(problem, Qt::CaseInsensitive), qPrintable(reason));
    QCOMPARE(loader.Document()->body().innerText(), QString());

    // On the wire: a TLS handshake and nothing readable.
    QVERIFY(!wire.fromClient.isEmpty());
    // 0x16 is the TLS record type of a handshake, so the first bytes were a ClientHello and not an
    // HTTP request line.
    QCOMPARE(wire.fromClient.at(0), '\x16'); // a TLS handshake record
    // None of the method, the path or the form fields appear anywhere in the raw client bytes.
    for (const char* text : {"POST", "lotwuser", "login", "password", "made-up-secret", "N0CALL"})
        QVERIFY2(!wire.fromClient.contains(text), text);
    // And the server never got a request.
    QVERIFY(server.received.isEmpty());
    QVERIFY(server.requests.isEmpty());
}

void TestPageLoaderTls::redirects_data()
{
    QTest::addColumn<bool>("fromHttps");
    QTest::addColumn<bool>("toHttps");
    QTest::addColumn<bool>("followed");

    QTest::newRow("https to http refused") << true << false << false;
    QTest::newRow("https to https followed") << true << true << true;
    // Another scheme is another server: the download stays on its base address's.
    QTest::newRow("http to https refused") << false << true << false;
}

void TestPageLoaderTls::redirects()
{
    QFETCH(bool, fromHttps);
    QFETCH(bool, toHttps);
    QFETCH(bool, followed);
    Trust(loopback);

    TestHttpServer secure(ServerConfiguration(loopback));
    TestHttpServer plain;
    // With https to https, first and target are the same server.
    TestHttpServer& first = fromHttps ? secure : plain;
    TestHttpServer& target = toHttps ? secure : plain;
    // Built from the target server, so in the http-to-https row it carries the secure server's
    // port, which the refusal message must name.
    const QUrl next = target.url("/lotwuser/home");
    // Only the first address redirects. Any other target gets the page, so a followed redirect
    // ends with "Your QSOs".
    auto handler = [next](const TestHttpServer::Request& request) {
        if (request.target == "/lotwuser/default")
            return Redirect(next.toString());
        Reply reply;
        reply.body = "<p>Your QSOs</p>";
        return reply;
    };
    secure.handler = handler;
    plain.handler = handler;

    PageLoader loader(30);
    const QByteArray body = "login=N0CALL&password=made-up-secret";
    loader.Navigate(first.url("/lotwuser/default"), &body);
    QTRY_COMPARE_WITH_TIMEOUT(loader.ReadyState(), 4, 20000);

    if (followed) {
        QCOMPARE(loader.FailureReason(), QString());
        QCOMPARE(loader.Document()->url(), next);
        QCOMPARE(loader.Document()->body().innerText(), QString("Your QSOs"));
        QCOMPARE(target.requests.last().target, QByteArray("/lotwuser/home"));
    } else if (fromHttps) {
        QCOMPARE(loader.FailureReason(), "redirect from https to http refused: " + next.toString());
        QVERIFY(!loader.Document()->body().innerText().contains("Your QSOs"));
        // No connection at all to the plain server, not merely no request.
        QCOMPARE(plain.connections, 0); // nothing was sent in the clear
        QCOMPARE(secure.requests.size(), 1);
    } else {
        // The refusal names the host and port of the server the redirect pointed to.
        QCOMPARE(loader.FailureReason(),
                 QStringLiteral("redirected to another server: 127.0.0.1:%1").arg(secure.port()));
        QCOMPARE(secure.connections, 0);
        QCOMPARE(plain.requests.size(), 1);
    }
}

QTEST_GUILESS_MAIN(TestPageLoaderTls)
#include "tst_pageloadertls.moc"
