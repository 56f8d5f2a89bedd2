#include "lotw/LotwAddress.h"

#include <QtTest>

#include <stdexcept>

class TestLotwAddress : public QObject
{
    Q_OBJECT

private slots:
    void accepts_data();
    void accepts();
    void refuses_data();
    void refuses();
};

void TestLotwAddress::accepts_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("expected");

    QTest::newRow("LoTW") << "https://lotw.arrl.org"
                          << "https://lotw.arrl.org";
    QTest::newRow("trailing slash") << "https://lotw.arrl.org/"
                                    << "https://lotw.arrl.org";
    QTest::newRow("surrounding spaces") << "  https://lotw.arrl.org  "
                                        << "https://lotw.arrl.org";
    QTest::newRow("capitals") << "HTTPS://LoTW.ARRL.org"
                              << "https://lotw.arrl.org";
    QTest::newRow("https with port") << "https://lotw.example.org:8443"
                                     << "https://lotw.example.org:8443";
    QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8080"
                                       << "http://127.0.0.1:8080";
    QTest::newRow("http to 127.x.y.z") << "http://127.10.0.3:81/"
                                       << "http://127.10.0.3:81";
    QTest::newRow("http to localhost") << "http://localhost:5000"
                                       << "http://localhost:5000";
    QTest::newRow("http to LOCALHOST") << "http://LOCALHOST"
                                       << "http://localhost";
    QTest::newRow("http to ::1") << "http://[::1]:8080"
                                 << "http://[::1]:8080";
}

void TestLotwAddress::accepts()
{
    QFETCH(QString, setting);
    QFETCH(QString, expected);
    QCOMPARE(CheckedLotwBaseAddress(setting).toString(), expected);
}

void TestLotwAddress::refuses_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("because");
    QTest::addColumn<QString>("shown"); // the address as the message quotes it

    auto row = [](const char* name, const QString& setting, const QString& because) {
        QTest::newRow(name) << setting << because << setting;
    };
    row("http to LoTW", "http://lotw.arrl.org", "not an https address");
    row("http to a private address", "http://10.0.0.1", "not an https address");
    row("http to any address", "http://0.0.0.0:8080", "not an https address");
    row("loopback-looking name", "http://127.0.0.1.example.com", "not an https address");
    row("localhost-looking name", "http://localhost.example.com", "not an https address");
    row("other scheme", "ftp://127.0.0.1", "not an https address");
    row("file", "file:///tmp/lotw", "not a valid web address");
    row("no scheme", "lotw.arrl.org", "not a valid web address");
    row("empty", "", "not a valid web address");
    row("no host", "https://", "not a valid web address");
    row("query", "https://lotw.arrl.org?x=1", "query");
    QTest::newRow("user name, password not repeated") << "https://user:secret@lotw.arrl.org"
                                                      << "user name"
                                                      << "https://lotw.arrl.org";
}

void TestLotwAddress::refuses()
{
    QFETCH(QString, setting);
    QFETCH(QString, because);
    QFETCH(QString, shown);
    try {
        const QUrl url = CheckedLotwBaseAddress(setting);
        QFAIL(qPrintable("accepted as " + url.toString()));
    } catch (const std::runtime_error& error) {
        const QString message = QString::fromUtf8(error.what());
        QVERIFY2(message.contains(because), qPrintable(message));
        QVERIFY2(message.contains("\"" + shown + "\""), qPrintable(message));
        QVERIFY2(!message.contains("secret"), qPrintable(message));
    }
}

QTEST_APPLESS_MAIN(TestLotwAddress)
#include "tst_lotwaddress.moc"
