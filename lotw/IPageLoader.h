#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class HtmlDocument;

// Loads the web pages of the credit download.
class IPageLoader
{
public:
    virtual ~IPageLoader() = default;
    // Starts loading and returns at once. postBody == nullptr: GET. Otherwise POST with
    // Content-Type: application/x-www-form-urlencoded and exactly these bytes as the body.
    virtual void Navigate(const QUrl& address, const QByteArray* postBody = nullptr) = 0;
    // Ends a load in progress at once, as a failed load ("stopped"); nothing when none runs.
    virtual void Stop() = 0;
    // Below 4 while loading; 4 (complete) when done, failed loads included.
    virtual int ReadyState() const = 0;
    // The page just loaded; after a complete error answer the page the server sent with it,
    // after any other failure (cut off, malformed, over a limit, timed out) an empty page.
    virtual std::shared_ptr<HtmlDocument> Document() const = 0;
    // Empty when the last load delivered a complete answer with status 200; else why not, e.g.
    // "connection timed out", "HTTP 500 Internal Server Error", or the TLS error. Free of
    // control characters.
    virtual QString FailureReason() const = 0;

    // How the last load ended on the wire, for a caller that tries refused pages again.
    struct Outcome
    {
        int HttpStatus = 0;          // 0 when no answer came
        int RetryAfterSeconds = -1;  // a Retry-After header in seconds; -1 when none
        bool ConnectionLost = false; // reset or closed before an answer
        bool TimedOut = false;
    };
    virtual Outcome LastOutcome() const { return {}; }

    // Called each time a load ends (ReadyState() turns 4), so that a caller waiting for it
    // wakes at once rather than at its next look; an empty function: nobody is told.
    void SetOnLoadEnd(std::function<void()> callback) { onLoadEnd = std::move(callback); }

protected:
    void LoadEnded() const
    {
        if (onLoadEnd)
            onLoadEnd();
    }

private:
    std::function<void()> onLoadEnd;
};
