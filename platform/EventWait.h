#pragma once

#include <QDeadlineTimer>

#include <functional>

class QEventLoop;

// Waits on the calling thread, handling its events, until a condition holds. The wait runs an
// event loop of its own that Wake() ends at once, so whoever makes the condition true (a load
// that completes, an abort, a timer that fires) calls Wake(); a coarse timer of CheckMs beside
// it looks at the condition anyway, for conditions that change without a word (a flag set by
// another thread). That timer is above 20 ms, so that on Windows it is an ordinary window
// timer, which always ends the system's wait for messages: Qt's Windows event dispatcher can
// otherwise stay blocked after it has delivered posted events or a precise timer's event.
// After the application has begun to quit, a nested event loop returns at once; the wait then
// handles events itself, still woken by the coarse timer at least.
class EventWait
{
public:
    static constexpr int CheckMs = 50;

    EventWait() = default;
    EventWait(const EventWait&) = delete;
    EventWait& operator=(const EventWait&) = delete;

    // Handles events until done() is true or the deadline has passed; true when done() is.
    // eachPass, when given, is called after every wake-up before done() is looked at.
    bool Until(const std::function<bool()>& done,
               QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever),
               const std::function<void()>& eachPass = {});
    // Ends the current pass of the wait, so that it looks at its condition now; nothing when no
    // wait runs.
    void Wake();

private:
    QEventLoop* loop = nullptr; // of the wait running
};
