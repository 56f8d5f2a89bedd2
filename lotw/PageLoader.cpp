/*
 * Loads pages over a socket that it drives itself. Navigate resets the state and calls Send, which
 * reuses or opens a connection through Connect, writes RequestBytes and feeds each arrival to an
 * HttpResponseReader in ReadAvailable. A complete answer goes to Answered, which stores cookies,
 * follows same-origin redirects by calling Send again, and otherwise hands the body to Complete.
 * Every failure goes through Fail, which completes with an empty body. Complete sets readyState to
 * 4 and tells the waiting caller.
 */
#include "lotw/PageLoader.h"

#include "lotw/HtmlDocument.h"
#include "lotw/HttpResponseReader.h"
#include "lotw/SameOrigin.h"
#include "lotw/SingleLine.h"

#include <QNetworkCookie>
#include <QSslError>
#include <QSslSocket>

#include <stdexcept>

namespace {

constexpr int HttpPort = 80;
constexpr int HttpsPort = 443;
constexpr int MostRedirects = 20;
constexpr int StatusOk = 200;
constexpr int MsPerSecond = 1000;

// Reason phrases for the status codes a web server commonly fails with, for answers that
// carry none.
QString StandardReasonPhrase(int status)
{
    // Used only when the server's own reason phrase is empty; any other code gives an empty
    // string, and the reason then reads just "HTTP 418".
    switch (status) {
    case 400:
        return QStringLiteral("Bad Request");
    case 401:
        return QStringLiteral("Unauthorized");
    case 403:
        return QStringLiteral("Forbidden");
    case 404:
        return QStringLiteral("Not Found");
    case 405:
        return QStringLiteral("Method Not Allowed");
    case 408:
        return QStringLiteral("Request Timeout");
    case 429:
        return QStringLiteral("Too Many Requests");
    case 500:
        return QStringLiteral("Internal Server Error");
    case 502:
        return QStringLiteral("Bad Gateway");
    case 503:
        return QStringLiteral("Service Unavailable");
    case 504:
        return QStringLiteral("Gateway Timeout");
    default:
        return {};
    }
}

bool IsRedirect(int status)
{
    // Redirect-like codes outside this list, such as 300 or 304, are not followed; their answer
    // completes as a failure carrying its status.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool IsHttps(const QUrl& address)
{
    return address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

bool IsHttp(const QUrl& address)
{
    return address.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
}

} // namespace

PageLoader::PageLoader(int timeoutSeconds, QObject* parent)
    : QObject(parent), timeoutSeconds(timeoutSeconds), document(HtmlDocument::Empty())
{
    // Silence fires when no byte arrives for timeoutSeconds; the deadline bounds the whole load at
    // DeadlineFactor times that.
    silence.setSingleShot(true);
    connect(&silence, &QTimer::timeout, this,
            [this] { TimedOut(QStringLiteral("connection timed out")); });
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [this] {
        TimedOut(QStringLiteral("the page did not arrive within %1 s")
                     .arg(this->timeoutSeconds * DeadlineFactor));
    });
}

PageLoader::~PageLoader()
{
    CloseConnection();
}

void PageLoader::CloseConnection()
{
    if (!socket)
        return;
    // socket is cleared and its signals disconnected before abort, so a disconnected or
    // errorOccurred signal raised by abort finds nothing to act on. deleteLater is used because
    // this may run inside one of the socket's own signal handlers.
    QTcpSocket* closing = socket;
    socket = nullptr;
    connectedTo.clear();
    closing->disconnect(this);
    closing->abort();
    closing->deleteLater();
}

void PageLoader::Navigate(const QUrl& address, const QByteArray* postBody)
{
    // The answer to a load still running would arrive on the open connection.
    if (readyState != 4)
        CloseConnection();
    // Any partial answer is dropped; a connection left open by a finished load stays, for Connect
    // to reuse.
    silence.stop();
    response.reset();
    readyState = 1;
    failureReason.clear();
    outcome = {};
    // Both address and asked start as the given address. Redirects change only address, and
    // SameOrigin checks each target against asked.
    request = {address, address, postBody ? QByteArray("POST") : QByteArray("GET"),
               postBody ? *postBody : QByteArray()};
    if (timeoutSeconds > 0)
        deadline.start(timeoutSeconds * DeadlineFactor * MsPerSecond);
    Send();
}

void PageLoader::Stop()
{
    if (readyState == 4)
        return;
    CloseConnection();
    Fail(QStringLiteral("stopped"));
}

void PageLoader::Send()
{
    const QUrl& address = request.address;
    if (!IsHttp(address) && !IsHttps(address)) {
        Fail(QStringLiteral("Protocol \"%1\" is unknown").arg(address.scheme()));
        return;
    }
    if (!address.isValid() || address.host().isEmpty()) {
        Fail(QStringLiteral("invalid address %1").arg(address.toString()));
        return;
    }
    Connect();
    // Taken before the write: connectionUsed tells whether this socket already carried a complete
    // answer, which lets ConnectionEnded resend once if the server closed it.
    request.onUsedConnection = connectionUsed;
    // A new reader for each attempt, so a resend or a redirect starts again from the status line.
    response = std::make_unique<HttpResponseReader>();
    // Written at once; the socket keeps it until the connection (and its TLS) stands.
    socket->write(RequestBytes());
    if (timeoutSeconds > 0)
        silence.start(timeoutSeconds * MsPerSecond);
}

void PageLoader::Connect()
{
    const QUrl& address = request.address;
    const bool tls = IsHttps(address);
    const int port = address.port(tls ? HttpsPort : HttpPort);
    const QString target =
        QStringLiteral("%1://%2:%3").arg(tls ? "https" : "http", address.host()).arg(port);
    // A socket still connected to the same scheme, host and port is reused. Anything else is
    // closed and a new one opened; port() falls back to 443 or 80 when the address gives none.
    if (socket && socket->state() == QAbstractSocket::ConnectedState && connectedTo == target)
        return;
    CloseConnection();
    // The slot below only records certificate errors and does not call ignoreSslErrors, so such a
    // handshake fails and ConnectionEnded reports the collected texts.
    tlsErrors.clear();
    connectionUsed = false;
    connectedTo = target;
    if (tls) {
        auto* secure = new QSslSocket(this);
        connect(secure, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
            for (const QSslError& error : errors)
                tlsErrors.append(error.errorString());
        });
        socket = secure;
        secure->connectToHostEncrypted(address.host(), quint16(port));
    } else {
        socket = new QTcpSocket(this);
        socket->connectToHost(address.host(), quint16(port));
    }
    connect(socket, &QTcpSocket::readyRead, this, &PageLoader::ReadAvailable);
    // An error and the disconnect after it both land in ConnectionEnded; once the first has
    // cleared socket, the second returns at once.
    connect(socket, &QTcpSocket::errorOccurred, this, &PageLoader::ConnectionEnded);
    connect(socket, &QTcpSocket::disconnected, this, &PageLoader::ConnectionEnded);
}

QByteArray PageLoader::RequestBytes() const
{
    const QUrl& address = request.address;
    // The request target is the path and query only; an empty path becomes "/".
    QByteArray target =
        address.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    QByteArray bytes =
        request.method + ' ' + target + " HTTP/1.1\r\nHost: " +
        address.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
    if (request.method == "POST")
        bytes += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                 QByteArray::number(request.body.size()) + "\r\n";
    QByteArrayList pairs;
    // Cookies from earlier Set-Cookie answers go out as name=value pairs joined by "; ".
    for (const QNetworkCookie& cookie : cookies.cookiesForUrl(address))
        pairs << cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
    if (!pairs.isEmpty())
        bytes += "Cookie: " + pairs.join("; ") + "\r\n";
    bytes += "Connection: keep-alive\r\nAccept-Language: en-US,*\r\n"
             "User-Agent: Mozilla/5.0\r\n\r\n";
    return bytes + request.body;
}

void PageLoader::ReadAvailable()
{
    if (!socket)
        return;
    const QByteArray data = socket->readAll();
    if (!response) { // nothing was asked on this connection: it cannot be trusted any more
        CloseConnection();
        return;
    }
    if (timeoutSeconds > 0 && !data.isEmpty())
        silence.start(timeoutSeconds * MsPerSecond);
    const qsizetype used = response->Feed(data);
    if (!response->Error().isEmpty()) {
        outcome.HttpStatus = response->Status();
        CloseConnection();
        Fail(response->Error());
        return;
    }
    if (!response->Complete())
        return;
    connectionUsed = true;
    // Bytes past the end of the answer, or a server that will close, leave the connection unfit
    // for the next request.
    if (!response->KeepsConnection() || used < data.size())
        CloseConnection();
    Answered();
}

void PageLoader::ConnectionEnded()
{
    if (!socket)
        return;
    // Bytes that arrived with the close are read first, since they may complete the answer;
    // ReadAvailable may close the socket, hence the check after it.
    if (response && socket->bytesAvailable() > 0)
        ReadAvailable();
    if (!socket)
        return;
    if (!response) { // an idle connection that the server closed
        CloseConnection();
        return;
    }
    const QAbstractSocket::SocketError error = socket->error();
    const QString text = socket->errorString();
    // This completes a body that runs to the close; a body of any other kind stays incomplete.
    response->ConnectionClosed();
    CloseConnection();
    if (response->Complete()) {
        Answered();
        return;
    }
    const bool closedByServer = error == QAbstractSocket::RemoteHostClosedError;
    // A request is resent only once, and only on a reused connection when not a byte of the answer
    // arrived; a fresh connection closed early is a real failure.
    if (closedByServer && !response->Started() && request.onUsedConnection && !request.resent) {
        // The server closed the kept-alive connection as the request went out: once more on
        // a new one.
        request.resent = true;
        Send();
        return;
    }
    outcome.HttpStatus = response->Status();
    outcome.ConnectionLost = !response->HeadComplete() && closedByServer;
    if (error == QAbstractSocket::SslHandshakeFailedError && !tlsErrors.isEmpty())
        Fail(QStringLiteral("TLS certificate error: %1").arg(tlsErrors.join(QStringLiteral("; "))));
    else if (response->HeadComplete())
        Fail(QStringLiteral("the answer was cut off (%1)").arg(text));
    else
        Fail(text);
}

void PageLoader::TimedOut(const QString& reason)
{
    if (!response || readyState == 4)
        return;
    outcome.HttpStatus = response->HeadComplete() ? response->Status() : 0;
    outcome.TimedOut = true;
    CloseConnection();
    Fail(reason);
}

void PageLoader::Answered()
{
    silence.stop();
    const int status = response->Status();
    // Cookies are stored from every answer, redirects included, so a cookie set on a 302 goes out
    // with the next request.
    for (const QByteArray& value : response->HeaderValues("Set-Cookie"))
        cookies.setCookiesFromUrl(QNetworkCookie::parseCookies(value), request.address);

    const QByteArray location = response->Header("Location").trimmed();
    if (IsRedirect(status) && !location.isEmpty()) {
        // Location may be relative; it is resolved against the address just loaded.
        const QUrl next = request.address.resolved(QUrl::fromEncoded(location));
        outcome.HttpStatus = status;
        if (IsHttps(request.address) && IsHttp(next)) {
            Fail(QStringLiteral("redirect from https to http refused: %1").arg(next.toString()));
            return;
        }
        // Not even a GET goes elsewhere: a page of another server is no page of LoTW.
        if (!SameOrigin(next, request.asked)) {
            const QString where = next.host().isEmpty() ? next.toString()
                                  : next.port() < 0
                                      ? next.host()
                                      : QStringLiteral("%1:%2").arg(next.host()).arg(next.port());
            Fail(QStringLiteral("redirected to another server: %1").arg(where));
            return;
        }
        if (++request.redirects > MostRedirects) {
            Fail(QStringLiteral("too many redirects"));
            return;
        }
        // A 303, or a 301 or 302 after a POST, continues as a GET without a body; 307 and 308
        // repeat the method and body.
        if (status == 303 || ((status == 301 || status == 302) && request.method == "POST")) {
            request.method = "GET";
            request.body.clear();
        }
        request.address = next;
        request.resent = false;
        response.reset();
        // The outcome is cleared so that it describes only the final answer; the deadline keeps
        // running across redirects.
        outcome = {};
        Send();
        return;
    }

    outcome.HttpStatus = status;
    bool seconds = false;
    const int retryAfter = response->Header("Retry-After").trimmed().toInt(&seconds);
    // Only a whole number of seconds counts: an HTTP date or a negative number gives -1.
    outcome.RetryAfterSeconds = seconds && retryAfter >= 0 ? retryAfter : -1;
    if (status != StatusOk) {
        QString phrase = SingleLine(QString::fromLatin1(response->ReasonPhrase())).trimmed();
        if (phrase.isEmpty())
            phrase = StandardReasonPhrase(status);
        // E.g. status 503 with no phrase gives "HTTP 503 Service Unavailable"; the body is still
        // parsed as the page.
        failureReason = phrase.isEmpty() ? QStringLiteral("HTTP %1").arg(status)
                                         : QStringLiteral("HTTP %1 %2").arg(status).arg(phrase);
    }
    Complete(response->Body(), response->Header("Content-Type"));
}

// Nothing of a failed answer is a page: the document is empty.
void PageLoader::Fail(const QString& reason)
{
    failureReason = SingleLine(reason);
    Complete({}, {});
}

void PageLoader::Complete(const QByteArray& body, const QByteArray& contentType)
{
    silence.stop();
    deadline.stop();
    response.reset();
    // When the body cannot be parsed, the document is empty, and the parse error becomes the
    // reason only if no earlier failure was recorded.
    try {
        document = HtmlDocument::Parse(body, contentType, request.address);
    } catch (const std::exception& error) {
        document = HtmlDocument::Empty(request.address);
        if (failureReason.isEmpty())
            failureReason = SingleLine(QString::fromUtf8(error.what()));
    }
    // readyState turns 4 only after the document is set, so the callback already sees the finished
    // page.
    readyState = 4;
    LoadEnded();
}
