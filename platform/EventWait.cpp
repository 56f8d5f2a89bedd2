#include "platform/EventWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

bool EventWait::Until(const std::function<bool()>& done, QDeadlineTimer deadline,
                      const std::function<void()>& eachPass)
{
    if (done())
        return true;
    QEventLoop own;
    QEventLoop* const outer = loop; // a wait inside a wait (an event handler waiting)
    loop = &own;
    QTimer check;
    check.setTimerType(Qt::CoarseTimer);
    QObject::connect(&check, &QTimer::timeout, &own, [&own] { own.quit(); });
    check.start(CheckMs);
    while (true) {
        if (own.exec() < 0) { // returned before it ran: the application is quitting
            // No loop runs any more: what is waiting is handled, then a short sleep, so the
            // condition and the deadline are looked at again without a wait that may not return.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QThread::msleep(CheckMs);
        }
        if (eachPass)
            eachPass();
        if (done() || deadline.hasExpired())
            break;
    }
    loop = outer;
    return done();
}

void EventWait::Wake()
{
    if (loop)
        loop->quit();
}
