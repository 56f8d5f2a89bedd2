/*
 * Holds back the window's paint requests while active, so it paints at most once per interval: a
 * request sooner than intervalMs after the last paint is swallowed, and a single-shot timer sends
 * one UpdateRequest when the interval is up. Leaving the active state paints anything held back at
 * once.
 */
#include "app/PaintPacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

PaintPacer::PaintPacer(QWidget& window, int intervalMs)
    : QObject(&window), window(window), intervalMs(intervalMs)
{
    heldBack.setSingleShot(true);
    heldBack.setTimerType(Qt::PreciseTimer);
    connect(&heldBack, &QTimer::timeout, this, &PaintPacer::PaintNow);
    window.installEventFilter(this);
}

void PaintPacer::SetActive(bool active)
{
    this->active = active;
    if (!active && heldBack.isActive()) {
        heldBack.stop();
        PaintNow();
    }
}

void PaintPacer::PaintNow()
{
    // The window's paint request: it paints every widget marked dirty since the last paint.
    QEvent paint(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window, &paint);
}

bool PaintPacer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &window || event->type() != QEvent::UpdateRequest)
        return false;
    // With an interval of 100 ms and a request 30 ms after the last paint, the timer starts for
    // the remaining 70 ms.
    if (active && lastPaint.isValid() && lastPaint.elapsed() < intervalMs) {
        if (!heldBack.isActive())
            heldBack.start(int(intervalMs - lastPaint.elapsed()));
        return true;
    }
    heldBack.stop();
    lastPaint.restart();
    return false;
}
