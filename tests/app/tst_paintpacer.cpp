// The paint pacer: while a job runs, the window is painted at most once per interval, and what
// is held back is painted afterwards, so that the last state always reaches the screen.
#include "app/PaintPacer.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTest>
#include <QWidget>

namespace {

constexpr int IntervalMs = 50;

// A child widget that counts its paints and remembers the value it last painted.
class CountingWidget : public QWidget
{
public:
    using QWidget::QWidget;
    int Value = 0;
    int Paints = 0;
    int PaintedValue = -1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Value % 2 ? Qt::black : Qt::white);
        ++Paints;
        PaintedValue = Value;
    }
};

struct Window
{
    QWidget top;
    CountingWidget* child = new CountingWidget(&top);
    PaintPacer* pacer = new PaintPacer(top, IntervalMs);

    bool Show()
    {
        top.resize(200, 100);
        child->setGeometry(10, 10, 100, 40);
        top.show();
        if (!QTest::qWaitForWindowExposed(&top))
            return false;
        QTest::qWait(2 * IntervalMs); // the first paints are done
        child->Paints = 0;
        return true;
    }
};

// Changes the child n times as fast as possible, asking for a paint each time (repaint or
// update), without returning to the event loop unless processEvents is set. Returns false
// when the loop took longer than the interval, which would make the counts meaningless.
bool Hammer(Window& w, int n, bool repaint, bool processEvents)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < n; ++i) {
        ++w.child->Value;
        if (repaint)
            w.child->repaint();
        else
            w.child->update();
        if (processEvents)
            QCoreApplication::processEvents();
    }
    return clock.elapsed() < IntervalMs;
}

} // namespace

class TestPaintPacer : public QObject
{
    Q_OBJECT

private slots:
    void pacesPaints_data()
    {
        QTest::addColumn<bool>("repaint");
        QTest::addColumn<bool>("processEvents");
        QTest::newRow("repaint, no event loop") << true << false;
        QTest::newRow("repaint, events processed") << true << true;
        QTest::newRow("update, events processed") << false << true;
    }
    void pacesPaints()
    {
        QFETCH(bool, repaint);
        QFETCH(bool, processEvents);
        Window w;
        QVERIFY(w.Show());
        w.pacer->SetActive(true);
        if (!Hammer(w, 200, repaint, processEvents))
            QSKIP("the machine is too slow for 200 paint requests within one interval");
        QVERIFY2(w.child->Paints <= 1, qPrintable(QString::number(w.child->Paints)));
        // The held-back paint comes once the interval has passed, with the last value.
        QTRY_COMPARE_WITH_TIMEOUT(w.child->PaintedValue, w.child->Value, 5 * IntervalMs);
        QVERIFY(w.child->Paints <= 2);
    }

    void endingThePacingPaintsAtOnce()
    {
        Window w;
        QVERIFY(w.Show());
        w.pacer->SetActive(true);
        w.child->repaint(); // painted: nothing was painted within the interval
        ++w.child->Value;
        w.child->repaint(); // held back
        QVERIFY(w.child->PaintedValue != w.child->Value);
        w.pacer->SetActive(false);
        QCOMPARE(w.child->PaintedValue, w.child->Value); // without the event loop
    }

    void inactivePacerPaintsEveryRepaint()
    {
        Window w;
        QVERIFY(w.Show());
        Hammer(w, 20, true, false);
        QCOMPARE(w.child->Paints, 20);
        QCOMPARE(w.child->PaintedValue, w.child->Value);
    }
};

QTEST_MAIN(TestPaintPacer)
#include "tst_paintpacer.moc"
