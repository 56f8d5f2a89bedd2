/*
 * Serves pages from an in-memory table, so tests can drive a page loader without a network.
 * Navigate records each request, sets readyState to loading and bumps the load counter. It then
 * completes at once, after some event-loop passes, or after a delay. Complete and Stop both end at
 * readyState 4 and call LoadEnded. Timers capture the load number they were started for, so a Stop
 * or a newer Navigate makes them do nothing.
 */
#include "FakePageLoader.h"

#include "lotw/HtmlDocument.h"

#include <QTimer>
#include <QUrl>

void FakePageLoader::AddPage(const QString& address, const QByteArray& html,
                             const QString& failureReason)
{
    pages.insert(address, {html, failureReason});
}

void FakePageLoader::Navigate(const QUrl& address, const QByteArray* postBody)
{
    Navigated << address.toString();
    // Copies the body, so the record does not depend on the caller's buffer.
    PostBodies << (postBody ? std::optional<QByteArray>(*postBody) : std::nullopt);
    readyState = 1;
    ++load;
    if (DelayMs > 0)
        QTimer::singleShot(DelayMs, this, [this, address, current = load] {
            if (current == load)
                Complete(address);
        });
    else if (PassesToComplete > 0)
        CompleteAfter(PassesToComplete, address);
    else
        Complete(address);
}

int FakePageLoader::ReadyState() const
{
    ++ReadyStateReads;
    return readyState;
}

void FakePageLoader::Stop()
{
    // A load that is already complete is left as it is and not counted in Stops.
    if (readyState == 4)
        return;
    ++load;
    ++Stops;
    document = HtmlDocument::Empty();
    failureReason = QStringLiteral("stopped");
    readyState = 4;
    LoadEnded();
}

void FakePageLoader::CompleteAfter(int passes, const QUrl& address)
{
    QTimer::singleShot(0, this, [this, passes, address, current = load] {
        if (current != load)
            return;
        // Each pass schedules the next with a zero timer, so three passes need three turns of the
        // event loop.
        if (passes > 1)
            CompleteAfter(passes - 1, address);
        else
            Complete(address);
    });
}

void FakePageLoader::Complete(const QUrl& address)
{
    const auto page = pages.constFind(address.toString());
    if (page == pages.cend()) {
        document = HtmlDocument::Empty(address);
        failureReason = QStringLiteral("HTTP 404 Not Found");
    } else {
        document = HtmlDocument::Parse(page->Html, "text/html; charset=utf-8", address);
        failureReason = page->FailureReason;
    }
    readyState = 4;
    LoadEnded();
}
