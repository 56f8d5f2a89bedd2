#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

class QTcpServer;
class QTcpSocket;

// A scripted HTTP/1.1 server on 127.0.0.1 for the page loader tests, plain or (given a TLS
// configuration) HTTPS. Connections are kept open between requests unless a reply drops them.
class TestHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        int connection = 0; // counted from 0 in the order the server accepted them
        QByteArray head;    // request line and headers, up to the empty line
        QByteArray method;
        QByteArray target;
        QByteArray body;
        QByteArray header(const QByteArray& name) const; // empty when absent
        bool hasHeader(const QByteArray& name) const;
    };

    enum class Action
    {
        Respond, // the whole reply at once
        Silent,  // never answer
        Drop,    // close the connection without an answer
        Partial, // the head and the first `partialBytes` of the body, then silence
        PartialThenDrop,
        Trickle, // the body in `chunks` pieces, `chunkMs` apart
    };

    struct Reply
    {
        Action action = Action::Respond;
        QByteArray status = "200 OK";
        QList<std::pair<QByteArray, QByteArray>> headers = {{"Content-Type", "text/html"}};
        QByteArray body;
        int partialBytes = 0;
        int chunks = 1;
        int chunkMs = 0;
    };

    explicit TestHttpServer(std::optional<QSslConfiguration> tls = std::nullopt,
                            QObject* parent = nullptr);

    std::function<Reply(const Request&)> handler; // answers 200 with an empty page if unset
    QList<Request> requests;
    QByteArray received; // every byte read, from all connections (decrypted for HTTPS)
    int connections = 0;

    quint16 port() const;
    QUrl url(const QString& pathAndQuery) const;

private:
    void Accept();
    void Read(QTcpSocket* socket, int connection, QByteArray& buffer);
    void Answer(QTcpSocket* socket, const Reply& reply);

    QTcpServer* server;
    bool https;
};
