#pragma once

#include "lotw/IPageLoader.h"

#include <QByteArrayList>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <optional>

// A page loader that serves pages from memory. A load completes inside Navigate, or after a
// given number of passes of the event loop, or after a delay.
class FakePageLoader : public QObject, public IPageLoader
{
public:
    // An address without a page loads an empty page that failed with "HTTP 404 Not Found".
    void AddPage(const QString& address, const QByteArray& html, const QString& failureReason = {});

    int PassesToComplete = 0; // 0: complete inside Navigate
    int DelayMs = 0;          // when set, complete by a timer after this long instead

    QStringList Navigated;                       // every address asked for, in order
    QList<std::optional<QByteArray>> PostBodies; // the post body of each, if any
    mutable int ReadyStateReads = 0;

    void Navigate(const QUrl& address, const QByteArray* postBody = nullptr) override;
    void Stop() override;
    int Stops = 0; // loads ended by Stop()
    int ReadyState() const override;
    std::shared_ptr<HtmlDocument> Document() const override { return document; }
    QString FailureReason() const override { return failureReason; }

private:
    void Complete(const QUrl& address);
    void CompleteAfter(int passes, const QUrl& address);

    struct Page
    {
        QByteArray Html;
        QString FailureReason;
    };
    QHash<QString, Page> pages;
    int readyState = 4;
    int load = 0; // counts the loads, so that a stopped one's timers do nothing
    std::shared_ptr<HtmlDocument> document;
    QString failureReason;
};
