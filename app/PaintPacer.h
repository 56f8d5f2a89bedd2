#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

// Paints a window at most once per interval while it is active: a job that reports a page
// every millisecond would otherwise have the whole dirty part of the window painted and sent
// to the display for each page. A paint asked for too soon (by update() or repaint() of any
// widget of the window) is held back and done when the interval has passed, with everything
// that changed meanwhile; when the pacer is made inactive, a held-back paint is done at once.
class PaintPacer : public QObject
{
public:
    PaintPacer(QWidget& window, int intervalMs);

    void SetActive(bool active);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PaintNow();

    QWidget& window;
    int intervalMs;
    bool active = false;
    QElapsedTimer lastPaint;
    QTimer heldBack; // due when a held-back paint may be done
};
