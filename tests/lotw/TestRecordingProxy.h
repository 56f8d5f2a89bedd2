#pragma once

#include <QByteArray>
#include <QObject>

class QTcpServer;

// Listens on 127.0.0.1 and passes every connection through to a target port, keeping a copy
// of the bytes the client sent: what went over the wire, before any decryption.
class TestRecordingProxy : public QObject
{
    Q_OBJECT

public:
    explicit TestRecordingProxy(quint16 targetPort, QObject* parent = nullptr);

    quint16 port() const;
    QByteArray fromClient;

private:
    void Accept();

    QTcpServer* server;
    quint16 targetPort;
};
