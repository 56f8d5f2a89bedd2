/*
 * Accepts loopback connections, cuts each HTTP/1.1 request out of a per-connection byte buffer,
 * records it and writes back whatever reply the test's handler scripts. Accept gives each socket
 * its own shared buffer and routes readyRead to Read. Read splits off every complete request using
 * the blank line and Content-Length, then hands the handler's Reply to Answer. Answer turns that
 * Reply into a full response, a partial one, timed pieces, a dropped connection or silence. The
 * public members requests, received and connections are the state tests inspect after the event
 * loop has run.
 */
#include "TestHttpServer.h"

#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

QByteArray TestHttpServer::Request::header(const QByteArray& name) const
{
    // Each line is split at its first colon, and the name is trimmed before the case-insensitive
    // compare, which also drops the trailing '\r' of each line; the first matching line wins.
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// Same scan as header(), but it reports presence, so a header sent with an empty value counts here
// while header() returns empty for it.
bool TestHttpServer::Request::hasHeader(const QByteArray& name) const
{
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

TestHttpServer::TestHttpServer(std::optional<QSslConfiguration> tls, QObject* parent)
    : QObject(parent), https(tls.has_value())
{
    if (tls) {
        auto* sslServer = new QSslServer(this);
        sslServer->setSslConfiguration(*tls);
        server = sslServer;
    } else {
        server = new QTcpServer(this);
    }
    connect(server, &QTcpServer::pendingConnectionAvailable, this, &TestHttpServer::Accept);
    // Listening on port 0 of the loopback address lets the system pick a free port, which port()
    // and url() read back; a failure ends the test run through qFatal.
    if (!server->listen(QHostAddress::LocalHost))
        qFatal("test server cannot listen: %s", qPrintable(server->errorString()));
}

quint16 TestHttpServer::port() const
{
    return server->serverPort();
}

QUrl TestHttpServer::url(const QString& pathAndQuery) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(https ? "https" : "http")
                    .arg(port())
                    .arg(pathAndQuery));
}

void TestHttpServer::Accept()
{
    // One signal may stand for several waiting connections, so the loop drains them all; numbering
    // takes the counter before the increment, so the first connection is 0.
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        const int connection = connections++;
        // The lambda co-owns the buffer, so bytes of a half-received request survive between
        // readyRead signals for as long as the connection exists.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this,
                [this, socket, connection, buffer] { Read(socket, connection, *buffer); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Reads once right away, in case bytes arrived before the readyRead connection was made.
        Read(socket, connection, *buffer);
    }
}

void TestHttpServer::Read(QTcpSocket* socket, int connection, QByteArray& buffer)
{
    const QByteArray data = socket->readAll();
    // Every byte is logged before parsing, so even requests that never complete show up in
    // received.
    received += data;
    buffer += data;
    // Handles several requests arriving in one read. It returns as soon as a head or body is still
    // incomplete, leaving those bytes in the buffer for the next read.
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        Request request;
        request.connection = connection;
        request.head = buffer.left(headEnd + 4);
        const QList<QByteArray> requestLine =
            request.head.left(request.head.indexOf("\r\n")).split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        // A missing or unparsable Content-Length gives 0, so a bodyless request is complete at the
        // blank line; with the blank line at index 40 and a length of 5, the buffer needs 49
        // bytes.
        const qsizetype length = request.header("Content-Length").toLongLong();
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);
        requests.append(request);
        // Without a handler, a default Reply is sent: 200 OK, text/html, empty body.
        Answer(socket, handler ? handler(request) : Reply{});
    }
}

void TestHttpServer::Answer(QTcpSocket* socket, const Reply& reply)
{
    if (reply.action == Action::Silent)
        return;
    if (reply.action == Action::Drop) {
        socket->disconnectFromHost();
        return;
    }
    QByteArray head = "HTTP/1.1 " + reply.status + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    // Content-Length always states the full body size, also for Partial and Trickle, so a client
    // reading a partial reply keeps waiting for the rest.
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    switch (reply.action) {
    case Action::Partial:
    case Action::PartialThenDrop:
        socket->write(head + reply.body.left(reply.partialBytes));
        if (reply.action == Action::PartialThenDrop)
            socket->disconnectFromHost();
        return;
    case Action::Trickle: {
        socket->write(head);
        // Ceiling division: a 10-byte body in 3 chunks gives pieces of 4, written as bytes 0–3,
        // 4–7 and 8–9; chunks must be above zero.
        const qsizetype piece = (reply.body.size() + reply.chunks - 1) / reply.chunks;
        for (int i = 0; i < reply.chunks; ++i) {
            // Piece i is written (i+1)·chunkMs after the head. Each timer uses the socket as
            // context, so it is dropped with the socket. The reply is captured by value, so its
            // body outlives Answer.
            QTimer::singleShot((i + 1) * reply.chunkMs, socket, [socket, reply, piece, i] {
                socket->write(reply.body.mid(i * piece, piece));
            });
        }
        return;
    }
    // Respond arrives here; Silent and Drop have already returned above.
    default:
        socket->write(head + reply.body);
    }
}
