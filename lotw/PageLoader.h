#pragma once

#include "lotw/IPageLoader.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class QNetworkAccessManager;
class QNetworkReply;

// Loads pages over HTTP(S) with one network access manager for its whole lifetime, so the
// cookie jar keeps a login and connections are kept alive between loads. Certificates are
// always verified; redirects are followed but never from HTTPS to HTTP. A load that receives
// no data for timeoutSeconds fails (0 or less: no time limit). Loads run in the event loop,
// so the caller waits for ReadyState() == 4 while processing events.
class PageLoader : public QObject, public IPageLoader
{
    Q_OBJECT

public:
    explicit PageLoader(int timeoutSeconds, QObject* parent = nullptr);
    ~PageLoader() override;

    // A load still running is dropped when the next one starts.
    void Navigate(const QUrl& address, const QByteArray* postBody = nullptr) override;
    int ReadyState() const override { return readyState; }
    std::shared_ptr<HtmlDocument> Document() const override { return document; }
    QString FailureReason() const override { return failureReason; }
    Outcome LastOutcome() const override { return outcome; }

private:
    void Finished(QNetworkReply* reply);
    QString ReasonFor(QNetworkReply* reply) const;
    void DropCurrent();

    int timeoutSeconds;
    QNetworkAccessManager* manager;
    QPointer<QNetworkReply> current;
    int readyState = 4;
    std::shared_ptr<HtmlDocument> document;
    QString failureReason;
    Outcome outcome;
    QStringList tlsErrors; // of the load running now
};
