// The HTTP answer reader: every way a body ends, interim answers, keep-alive, malformed
// answers; each answer is fed whole and again one byte at a time.
#include "lotw/HttpResponseReader.h"

#include <QtTest>

class TestHttpResponseReader : public QObject
{
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<bool>("closed"); // the connection ends after the bytes
        QTest::addColumn<int>("status");  // 0: malformed
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("keeps");
        QTest::addColumn<int>("used"); // bytes of the wire that belong to the answer; -1 all

        QTest::newRow("content length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello") << false << 200
            << QByteArray("OK") << QByteArray("hello") << true << -1;
        QTest::newRow("bare line feeds")
            << QByteArray("HTTP/1.1 200 OK\nContent-Length: 2\n\nhi") << false << 200
            << QByteArray("OK") << QByteArray("hi") << true << -1;
        QTest::newRow("chunked, with extension and trailer")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                          "4;name=x\r\nWiki\r\n5\r\npedia\r\nE\r\n in\r\n\r\nchunks.\r\n0\r\n"
                          "Expires: never\r\n\r\n")
            << false << 200 << QByteArray("OK") << QByteArray("Wikipedia in\r\n\r\nchunks.") << true
            << -1;
        QTest::newRow("until the connection ends")
            << QByteArray("HTTP/1.1 200 OK\r\n\r\n<p>all of it</p>") << true << 200
            << QByteArray("OK") << QByteArray("<p>all of it</p>") << false << -1;
        QTest::newRow("interim answer skipped")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\n"
                          "Content-Length: 2\r\n\r\nok")
            << false << 201 << QByteArray("Created") << QByteArray("ok") << true << -1;
        QTest::newRow("HTTP/1.0 closes")
            << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\nx") << false << 200
            << QByteArray("OK") << QByteArray("x") << false << -1;
        QTest::newRow("HTTP/1.0 kept alive")
            << QByteArray("HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 1\r\n\r\nx")
            << false << 200 << QByteArray("OK") << QByteArray("x") << true << -1;
        QTest::newRow("Connection: close")
            << QByteArray("HTTP/1.1 503 Service Unavailable\r\nconnection: Close\r\n"
                          "Content-Length: 4\r\n\r\nbusy")
            << false << 503 << QByteArray("Service Unavailable") << QByteArray("busy") << false
            << -1;
        QTest::newRow("no content, whatever the length says")
            << QByteArray("HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n") << false << 204
            << QByteArray("No Content") << QByteArray() << true << -1;
        QTest::newRow("empty reason phrase")
            << QByteArray("HTTP/1.1 404 \r\nContent-Length: 0\r\n\r\n") << false << 404
            << QByteArray() << QByteArray() << true << -1;
        QTest::newRow("no reason phrase")
            << QByteArray("HTTP/1.1 599\r\nContent-Length: 0\r\n\r\n") << false << 599
            << QByteArray() << QByteArray() << true << -1;
        QTest::newRow("the next answer is not taken")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nabHTTP/1.1 200 OK\r\n")
            << false << 200 << QByteArray("OK") << QByteArray("ab") << true << 40;

        const QByteArray none;
        QTest::newRow("no status line")
            << QByteArray("<html>hello</html>\r\n") << false << 0 << none << none << false << -1;
        QTest::newRow("status without digits")
            << QByteArray("HTTP/1.1 2x0 OK\r\n\r\n") << false << 0 << none << none << false << -1;
        QTest::newRow("header without a colon")
            << QByteArray("HTTP/1.1 200 OK\r\nbroken header\r\n\r\n") << false << 0 << none << none
            << false << -1;
        QTest::newRow("bad content length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -3\r\n\r\n") << false << 0 << none
            << none << false << -1;
        QTest::newRow("two different content lengths")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd")
            << false << 0 << none << none << false << -1;
        QTest::newRow("bad chunk size")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n") << false
            << 0 << none << none << false << -1;
        QTest::newRow("line too long") << "HTTP/1.1 200 OK\r\nX: " + QByteArray(70000, 'a') << false
                                       << 0 << none << none << false << -1;
    }

    void answers()
    {
        QFETCH(QByteArray, wire);
        QFETCH(bool, closed);
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        QFETCH(QByteArray, body);
        QFETCH(bool, keeps);
        QFETCH(int, used);
        for (const bool byteByByte : {false, true}) {
            HttpResponseReader reader;
            qsizetype taken = 0;
            if (byteByByte) {
                for (qsizetype i = 0; i < wire.size() && taken == i; ++i)
                    taken += reader.Feed(wire.constData() + i, 1);
            } else {
                taken = reader.Feed(wire);
            }
            if (closed) {
                QVERIFY(!reader.Complete()); // the end of the body is not known before
                reader.ConnectionClosed();
            }
            if (status == 0) {
                QVERIFY2(!reader.Error().isEmpty(), byteByByte ? "byte by byte" : "whole");
                QVERIFY(!reader.Complete());
                continue;
            }
            QCOMPARE(reader.Error(), QString());
            QVERIFY(reader.Complete());
            QCOMPARE(reader.Status(), status);
            QCOMPARE(reader.ReasonPhrase(), reason);
            QCOMPARE(reader.Body(), body);
            QCOMPARE(reader.KeepsConnection(), keeps);
            QCOMPARE(taken, used < 0 ? wire.size() : qsizetype(used));
        }
    }

    // An answer cut off: what arrived is kept, the head is known, the answer is not complete.
    void cutOff()
    {
        HttpResponseReader reader;
        reader.Feed(QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<p>You"));
        reader.ConnectionClosed();
        QVERIFY(reader.HeadComplete());
        QVERIFY(!reader.Complete());
        QCOMPARE(reader.Body(), QByteArray("<p>You"));

        HttpResponseReader nothing;
        QVERIFY(!nothing.Started());
        nothing.Feed(QByteArray("HTTP/1.1 2"));
        QVERIFY(nothing.Started());
        QVERIFY(!nothing.HeadComplete());
    }

    // Each limit fails the answer with its reason, before the reader holds more than it allows.
    void limits_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("filler"); // fed after the head, up to 20 MiB
        QTest::addColumn<QString>("error");
        const QByteArray ok = "HTTP/1.1 200 OK\r\n";
        const QString bodyOver = QStringLiteral("the page is larger than 16 MiB");
        QTest::newRow("Content-Length of 10^15")
            << ok + "Content-Length: 1000000000000000\r\n\r\n" << QByteArray("x") << bodyOver;
        QTest::newRow("Content-Length one over")
            << ok + "Content-Length: 16777217\r\n\r\n" << QByteArray("x") << bodyOver;
        QTest::newRow("body until the end of the connection")
            << ok + "\r\n" << QByteArray(64 * 1024, 'x') << bodyOver;
        QTest::newRow("largest chunk size") << ok + "Transfer-Encoding: chunked\r\n\r\nfffffffffffffff\r\n"
                                            << QByteArray("x") << bodyOver;
        QTest::newRow("chunks over the limit together")
            << ok + "Transfer-Encoding: chunked\r\n\r\n"
            << "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n" << bodyOver;
        QTest::newRow("one header field folded on and on")
            << ok + "X-Folded: a\r\n" << QByteArray(" folded line\r\n").repeated(1000)
            << QStringLiteral("malformed answer: the head is larger than 64 KiB");
        QTest::newRow("many short header fields")
            << ok << QByteArray("A: 1\r\n").repeated(100)
            << QStringLiteral("malformed answer: bad header field"); // 500 fields at most
        QTest::newRow("11 interim answers")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(11) + ok + "\r\n"
            << QByteArray() << QStringLiteral("malformed answer: more than 10 interim answers");
    }

    void limits()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, filler);
        QFETCH(QString, error);
        constexpr qint64 Fed = 20 * 1024 * 1024;
        HttpResponseReader reader;
        reader.Feed(head);
        qsizetype mostBuffered = reader.BufferedBytes();
        for (qint64 fed = 0; fed < Fed && !filler.isEmpty() && reader.Error().isEmpty();
             fed += filler.size()) {
            reader.Feed(filler);
            mostBuffered = qMax(mostBuffered, reader.BufferedBytes());
        }
        QCOMPARE(reader.Error(), error);
        QVERIFY(!reader.Complete());
        // A body refused for its announced size is not read at all.
        if (head.contains("Content-Length") || head.contains("fffff"))
            QVERIFY(mostBuffered < 1024 * 1024);
        QVERIFY(mostBuffered <= 2 * HttpResponseReader::LargestBody);
    }

    void tenInterimAnswersAreRead()
    {
        HttpResponseReader reader;
        reader.Feed(QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(10) +
                    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        QVERIFY(reader.Complete());
        QCOMPARE(reader.Body(), QByteArray("ok"));
    }

    void headerFields()
    {
        HttpResponseReader reader;
        reader.Feed(QByteArray("HTTP/1.1 200 OK\r\nSet-Cookie: a=1; Path=/\r\n"
                               "X-Folded: first\r\n  second\r\nset-cookie: b=2\r\n"
                               "Content-Length: 0\r\n\r\n"));
        QVERIFY(reader.Complete());
        QCOMPARE(reader.HeaderValues("Set-Cookie"), QByteArrayList({"a=1; Path=/", "b=2"}));
        QCOMPARE(reader.Header("x-folded"), QByteArray("first second"));
        QCOMPARE(reader.Header("Absent"), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestHttpResponseReader)
#include "tst_httpresponsereader.moc"
