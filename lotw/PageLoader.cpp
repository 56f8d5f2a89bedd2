#include "lotw/PageLoader.h"

#include "lotw/HtmlDocument.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>

namespace {

// Reason phrases for the status codes a web server commonly fails with, for replies (such as
// HTTP/2 ones) that carry none.
QString StandardReasonPhrase(int status)
{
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

} // namespace

PageLoader::PageLoader(int timeoutSeconds, QObject* parent)
    : QObject(parent), timeoutSeconds(timeoutSeconds), manager(new QNetworkAccessManager(this)),
      document(HtmlDocument::Empty())
{
    manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

PageLoader::~PageLoader()
{
    DropCurrent();
}

void PageLoader::DropCurrent()
{
    if (!current)
        return;
    QNetworkReply* reply = current;
    current = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void PageLoader::Navigate(const QUrl& address, const QByteArray* postBody)
{
    DropCurrent();
    readyState = 1;
    failureReason.clear();
    outcome = {};
    tlsErrors.clear();

    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    if (timeoutSeconds > 0)
        request.setTransferTimeout(timeoutSeconds * 1000);
    QNetworkReply* reply;
    if (postBody) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply = manager->post(request, *postBody);
    } else {
        reply = manager->get(request);
    }
    current = reply;
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
        for (const QSslError& error : errors)
            tlsErrors.append(error.errorString());
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { Finished(reply); });
}

QString PageLoader::ReasonFor(QNetworkReply* reply) const
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400) {
        QString phrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        if (phrase.trimmed().isEmpty())
            phrase = StandardReasonPhrase(status);
        return phrase.isEmpty() ? QStringLiteral("HTTP %1").arg(status)
                                : QStringLiteral("HTTP %1 %2").arg(status).arg(phrase.trimmed());
    }
    switch (reply->error()) {
    case QNetworkReply::NoError:
        return {};
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // the transfer time limit cancels the reply
        return QStringLiteral("connection timed out");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("redirect from https to http refused: %1")
            .arg(reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location"))).toString());
    case QNetworkReply::SslHandshakeFailedError:
        if (!tlsErrors.isEmpty())
            return QStringLiteral("TLS certificate error: %1")
                .arg(tlsErrors.join(QStringLiteral("; ")));
        return reply->errorString();
    default:
        return reply->errorString();
    }
}

void PageLoader::Finished(QNetworkReply* reply)
{
    if (reply != current)
        return;
    current = nullptr;
    failureReason = ReasonFor(reply);
    outcome.HttpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool seconds = false;
    const int retryAfter = reply->rawHeader("Retry-After").trimmed().toInt(&seconds);
    outcome.RetryAfterSeconds = seconds && retryAfter >= 0 ? retryAfter : -1;
    outcome.ConnectionLost =
        outcome.HttpStatus == 0 && (reply->error() == QNetworkReply::RemoteHostClosedError ||
                                    reply->error() == QNetworkReply::ProxyConnectionClosedError);
    outcome.TimedOut = reply->error() == QNetworkReply::TimeoutError ||
                       reply->error() == QNetworkReply::OperationCanceledError;
    const QByteArray body = reply->readAll();
    const QByteArray contentType = reply->rawHeader("Content-Type");
    const QUrl address = reply->url();
    reply->deleteLater();
    try {
        document = HtmlDocument::Parse(body, contentType, address);
    } catch (const std::exception& error) {
        document = HtmlDocument::Empty(address);
        if (failureReason.isEmpty())
            failureReason = QString::fromUtf8(error.what());
    }
    readyState = 4;
}
