#pragma once

#include "CreditDataSet.h"
#include "HttpRequest.h"
#include "HttpRequestParser.h"
#include "HttpResponse.h"
#include "ServerOptions.h"

#include <QFile>
#include <QHash>
#include <QObject>

#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

// A small web server that answers like the LoTW site as far as the credit download uses it:
// the login form, the accounts' credit lists and the QSO detail pages, behind a session
// cookie. It listens on the loopback interface only and serves one request of a connection
// at a time.
class SampleServer : public QObject
{
    Q_OBJECT

public:
    SampleServer(CreditDataSet data, ServerOptions options, QObject* parent = nullptr);
    ~SampleServer() override;

    // Throws std::runtime_error when the port can't be had or the request log can't be opened.
    void Listen(quint16 port);
    quint16 Port() const;

private:
    struct Connection
    {
        HttpRequestParser Parser;
        bool Answering = false; // a slow answer is on its way
    };

    void Accept();
    void Read(QTcpSocket* socket);
    void Serve(QTcpSocket* socket);
    void Send(QTcpSocket* socket, const HttpRequest& request, const HttpResponse& response);
    HttpResponse Answer(const HttpRequest& request, const QByteArray& user);
    // A refusal for this request, if one of the refusals applies to it.
    std::optional<HttpResponse> Refuse(const HttpRequest& request);
    // The first misbehaviour that applies to this request; empty when none does.
    QByteArray MisbehaviourFor(const QByteArray& target) const;
    HttpResponse Login(const HttpRequest& request);
    HttpResponse CreditList(const QByteArray& query, const QByteArray& user) const;
    HttpResponse Detail(const QByteArray& target, const QByteArray& query,
                        const QByteArray& user) const;
    QByteArray SessionUser(const HttpRequest& request) const;
    void LogRequest(const HttpRequest& request, const QByteArray& user);

    CreditDataSet data;
    ServerOptions options;
    QTcpServer* server;
    QFile requestLog;
    QHash<QTcpSocket*, std::shared_ptr<Connection>> connections;
    QHash<QByteArray, QByteArray> sessions; // session id -> account
    int requestsReceived = 0;
    int requestsInFlight = 0;         // taken but not yet answered, over all connections
    QList<int> refusalsGiven;         // per entry of options.Refusals
    QList<QByteArray> refusalTargets; // per entry: the page an Nth refusal stays with
};
