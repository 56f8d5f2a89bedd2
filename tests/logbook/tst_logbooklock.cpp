// The lock that keeps two runs of the program from writing one logbook at once: which holders
// exclude which, the wait and its end, and a lock whose holder was killed.

#include "ChildWork.h"
#include "LogbookFixtures.h"
#include "logbook/LogbookLock.h"

#include <QTemporaryDir>
#include <QTest>

#include <QThread>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

using Mode = FileLock::Mode;

constexpr int ChildAnswerMs = 30000; // the longest the test waits for the child to hold the lock
constexpr int ChildHoldMs = 120000;  // the longest the child holds it when nobody kills it
constexpr int ChildHoldStepMs = 100;

// The child of killedHolder(): takes the lock on args[0], says "L" (or "F" when it could not)
// and holds it until it is killed.
const ChildWork::Registration HoldLock(QStringLiteral("hold-lock"), [](const QStringList& args) {
    FileLock lock(args.value(0));
    const bool locked = lock.IsOpen() && lock.TryLock(Mode::Exclusive);
    std::fputs(locked ? "L" : "F", stdout);
    std::fflush(stdout);
    for (int waited = 0; waited < ChildHoldMs; waited += ChildHoldStepMs)
        QThread::msleep(ChildHoldStepMs);
    return 0;
});

struct Attempt
{
    QStringList logged;
    QString error; // empty when the lock was taken
    bool stopped = false;
    std::unique_ptr<LogbookLock> lock;
};

Attempt Take(const QString& path, Mode mode, int timeoutMs, std::function<bool()> stop = {})
{
    Attempt attempt;
    LogbookWait wait;
    wait.TimeoutMs = timeoutMs;
    wait.Log = [&attempt](const QString& text) { attempt.logged << text; };
    wait.Stop = std::move(stop);
    try {
        attempt.lock = std::make_unique<LogbookLock>(path, mode, wait);
    } catch (const LogbookLock::Stopped&) {
        attempt.stopped = true;
    } catch (const std::runtime_error& e) {
        attempt.error = QString::fromUtf8(e.what());
    }
    return attempt;
}

} // namespace

Q_DECLARE_METATYPE(FileLock::Mode)

class TestLogbookLock : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString path;

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        path = dir->filePath(QStringLiteral("log.mdb"));
        WriteAll(path, ReadAll(FixturePath(QStringLiteral("small-v2000.mdb"))));
    }

    // Two holders in one process exclude each other as two processes would.
    void holders_data()
    {
        QTest::addColumn<Mode>("held");
        QTest::addColumn<Mode>("wanted");
        QTest::addColumn<bool>("free");
        QTest::newRow("two reads") << Mode::Shared << Mode::Shared << true;
        QTest::newRow("a Write during a read") << Mode::Shared << Mode::Exclusive << false;
        QTest::newRow("a read during a Write") << Mode::Exclusive << Mode::Shared << false;
        QTest::newRow("two Writes") << Mode::Exclusive << Mode::Exclusive << false;
    }

    void holders()
    {
        QFETCH(Mode, held);
        QFETCH(Mode, wanted);
        QFETCH(bool, free);
        const Attempt first = Take(path, held, 0);
        QCOMPARE(first.error, QString());
        const Attempt second = Take(path, wanted, 0);
        QCOMPARE(second.error, free ? QString() : LogbookLock::BusyError(path));
        QCOMPARE(second.logged, free ? QStringList() : QStringList{LogbookLock::WaitingNotice()});
    }

    // The wait ends when the holder lets go, when the caller stops it, or after its time.
    void wait_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("holder lets go") << "release";
        QTest::newRow("caller stops") << "stop";
        QTest::newRow("time is up") << "timeout";
    }

    void wait()
    {
        QFETCH(QString, end);
        std::optional<Attempt> holder = Take(path, Mode::Exclusive, 0);
        QCOMPARE(holder->error, QString());
        int asked = 0;
        const int askedBeforeEnd = 3;
        const Attempt waiting = Take(path, Mode::Exclusive, end == "timeout" ? 200 : 60000, [&] {
            if (++asked != askedBeforeEnd)
                return false;
            if (end == "release")
                holder.reset();
            return end == "stop";
        });
        QCOMPARE(waiting.logged, QStringList{LogbookLock::WaitingNotice()});
        QCOMPARE(waiting.stopped, end == "stop");
        QCOMPARE(bool(waiting.lock), end == "release");
        QCOMPARE(waiting.error, end == "timeout" ? LogbookLock::BusyError(path) : QString());
        if (end != "timeout")
            QCOMPARE(asked, askedBeforeEnd);
    }

    // A file that cannot be opened is not locked: the open that follows tells why.
    void missingFile()
    {
        const Attempt attempt = Take(dir->filePath(QStringLiteral("none.mdb")), Mode::Exclusive, 0);
        QCOMPARE(attempt.error, QString());
        QCOMPARE(attempt.logged, QStringList());
    }

    // The lock of a process that was killed is free at once.
    void killedHolder()
    {
        const std::unique_ptr<QProcess> child =
            ChildWork::Start(QStringLiteral("hold-lock"), {path});
        const bool answered = child->waitForReadyRead(ChildAnswerMs);
        const QByteArray answer = child->readAll();
        const Attempt whileAlive = Take(path, Mode::Exclusive, 0);
        child->kill();
        QVERIFY(child->waitForFinished(ChildAnswerMs));
        QVERIFY(answered);
        QCOMPARE(answer, QByteArray("L"));
        QCOMPARE(whileAlive.error, LogbookLock::BusyError(path));

        const Attempt afterKill = Take(path, Mode::Exclusive, 0);
        QCOMPARE(afterKill.error, QString());
        QCOMPARE(afterKill.logged, QStringList());
    }
};

DXCC_TEST_MAIN_WITH_CHILD_WORK(TestLogbookLock)
#include "tst_logbooklock.moc"
