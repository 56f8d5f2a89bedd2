// The event wait ends when its condition holds, however the condition came true: an event
// posted from this thread or another, a short timer, a flag set by another thread that tells
// no one; it ends at its deadline otherwise, and it still waits after the application has been
// told to quit (when nested event loops return at once).
#include "platform/EventWait.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>

class TestEventWait : public QObject
{
    Q_OBJECT

    static constexpr int GuardMs = 10000; // a wait that does not wake fails here, not hangs

private slots:
    void until_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("done");
        QTest::newRow("posted event, woken") << "posted" << true;
        QTest::newRow("5 ms timer, woken") << "timer" << true;
        QTest::newRow("event posted by another thread, woken") << "thread-posted" << true;
        QTest::newRow("flag set by another thread, nobody told") << "thread-flag" << true;
        QTest::newRow("true before the wait") << "before" << true;
        QTest::newRow("never: the deadline ends it") << "never" << false;
    }

    void until()
    {
        QFETCH(QString, how);
        QFETCH(bool, done);
        EventWait wait;
        std::atomic<bool> flag = how == QLatin1String("before");
        const auto set = [&] {
            flag = true;
            wait.Wake();
        };
        std::unique_ptr<QThread> other;
        if (how == QLatin1String("posted"))
            QMetaObject::invokeMethod(this, set, Qt::QueuedConnection);
        else if (how == QLatin1String("timer"))
            QTimer::singleShot(5, Qt::PreciseTimer, this, set);
        else if (how == QLatin1String("thread-posted"))
            other.reset(QThread::create(
                [&] { QMetaObject::invokeMethod(this, set, Qt::QueuedConnection); }));
        else if (how == QLatin1String("thread-flag"))
            other.reset(QThread::create([&] {
                QThread::msleep(30);
                flag = true;
            }));
        if (other)
            other->start();
        int passes = 0;
        const bool result = wait.Until([&] { return flag.load(); },
                                       QDeadlineTimer(done ? GuardMs : 300), [&] { ++passes; });
        if (other)
            QVERIFY(other->wait(GuardMs));
        QCOMPARE(result, done);
        QCOMPARE(flag.load(), done);
        if (how == QLatin1String("before"))
            QCOMPARE(passes, 0);
        else
            QVERIFY(passes > 0);
    }

    // Wake() outside a wait does nothing, and the next wait still waits for its condition.
    void wakeOutsideWait()
    {
        EventWait wait;
        wait.Wake();
        bool flag = false;
        QTimer::singleShot(60, this, [&] {
            flag = true;
            wait.Wake();
        });
        QVERIFY(wait.Until([&] { return flag; }, QDeadlineTimer(GuardMs)));
    }

    // Once QCoreApplication::exit() has been called, a nested event loop returns at once; the
    // wait goes on handling events until its condition holds (as the settings saved while the
    // last window closes wait for the password store).
    void afterQuit()
    {
        bool flag = false;
        bool result = false;
        int passes = 0;
        QTimer::singleShot(0, this, [&] {
            QCoreApplication::exit(0);
            QTimer::singleShot(80, this, [&] { flag = true; });
            EventWait wait;
            result = wait.Until([&] { return flag; }, QDeadlineTimer(GuardMs), [&] { ++passes; });
        });
        QCoreApplication::exec();
        QVERIFY(result);
        // Woken by its own timer (every 50 ms), not spinning through thousands of passes.
        QVERIFY2(passes < 100, qPrintable(QString::number(passes)));
    }
};

QTEST_GUILESS_MAIN(TestEventWait)
#include "tst_eventwait.moc"
