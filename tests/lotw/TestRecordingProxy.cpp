/*
 * Relays each accepted client to a fresh socket on the target port on loopback. Client bytes are
 * appended to fromClient before being forwarded, while the target's bytes go back to the client
 * unrecorded. The target socket is a child of its client, so deleting the client on disconnect
 * also deletes the target. A disconnect on either side closes the other.
 */
#include "TestRecordingProxy.h"

#include <QTcpServer>
#include <QTcpSocket>

TestRecordingProxy::TestRecordingProxy(quint16 targetPort, QObject* parent)
    : QObject(parent), server(new QTcpServer(this)), targetPort(targetPort)
{
    connect(server, &QTcpServer::pendingConnectionAvailable, this, &TestRecordingProxy::Accept);
    if (!server->listen(QHostAddress::LocalHost))
        qFatal("test proxy cannot listen: %s", qPrintable(server->errorString()));
}

quint16 TestRecordingProxy::port() const
{
    return server->serverPort();
}

void TestRecordingProxy::Accept()
{
    while (QTcpSocket* client = server->nextPendingConnection()) {
        auto* target = new QTcpSocket(client);
        connect(client, &QTcpSocket::readyRead, target, [this, client, target] {
            const QByteArray data = client->readAll();
            fromClient += data;
            target->write(data);
        });
        connect(target, &QTcpSocket::readyRead, client,
                [client, target] { client->write(target->readAll()); });
        connect(target, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        connect(client, &QTcpSocket::disconnected, target, &QTcpSocket::disconnectFromHost);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        // The readyRead handlers are connected before the target connection is started, so the
        // first bytes from either side take the relay path.
        target->connectToHost(QHostAddress::LocalHost, targetPort);
    }
}
