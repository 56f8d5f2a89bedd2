#pragma once

#include "lotw/BoundedCookieJar.h"
#include "lotw/IPageLoader.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <memory>

class HttpResponseReader;
class QTcpSocket;

// Loads pages over HTTP/1.1, plain or over TLS, on the thread that uses it: one connection at
// a time, kept open between loads while the server allows, a cookie jar that keeps a login,
// certificates always verified, redirects followed only on the server of the address asked
// for (a redirect to another scheme, host or port fails the load, so a login is never sent
// elsewhere). Only a complete answer with status 200 is a page; any other end is a failed load
// with an empty document (a complete error answer keeps its page, for the refusal checks).
// A load that receives no data for timeoutSeconds fails, and so does one that is not complete
// after DeadlineFactor times that (0 or less: no time limit). Loads run in the event loop, so
// the caller waits for ReadyState() == 4 while handling events, woken by SetOnLoadEnd's call.
class PageLoader : public QObject, public IPageLoader
{
public:
    static constexpr int DeadlineFactor = 4;

    explicit PageLoader(int timeoutSeconds, QObject* parent = nullptr);
    ~PageLoader() override;

    // A load still running is dropped when the next one starts.
    void Navigate(const QUrl& address, const QByteArray* postBody = nullptr) override;
    void Stop() override;
    int ReadyState() const override { return readyState; }
    std::shared_ptr<HtmlDocument> Document() const override { return document; }
    QString FailureReason() const override { return failureReason; }
    Outcome LastOutcome() const override { return outcome; }

private:
    struct Request
    {
        QUrl address;
        QUrl asked; // the address Navigate was given: its server is the only one used
        QByteArray method; // GET or POST
        QByteArray body;
        int redirects = 0;
        bool resent = false;           // sent again after a kept-alive connection was found closed
        bool onUsedConnection = false; // sent on a connection that had answered before
    };

    void Send();
    void Connect();
    QByteArray RequestBytes() const;
    void ReadAvailable();
    void ConnectionEnded();
    void Answered();
    void TimedOut(const QString& reason);
    void Fail(const QString& reason);
    void Complete(const QByteArray& body, const QByteArray& contentType);
    void CloseConnection();

    int timeoutSeconds;
    BoundedCookieJar cookies;
    QPointer<QTcpSocket> socket;
    QString connectedTo;         // scheme, host and port of the open connection
    bool connectionUsed = false; // an answer came on it already
    Request request;
    std::unique_ptr<HttpResponseReader> response;
    QTimer silence;  // the no-data time limit
    QTimer deadline; // the whole page's time limit
    int readyState = 4;
    std::shared_ptr<HtmlDocument> document;
    QString failureReason;
    Outcome outcome;
    QStringList tlsErrors; // of the connection being opened
};
