// "Write" meeting another run on one logbook: a second Write or a Verify started while the first
// Write is held right before it puts its pages on disk, and another program changing the file
// or opening it meanwhile. Every logbook is checked with mdb-export afterwards.

#include "../logbook/JournalTestSupport.h"
#include "../logbook/tst_pagewriter_support.h"
#include "ReconcileTestSupport.h"
#include "RecordingReport.h"

#include "logbook/JetCutPoint.h"
#include "logbook/JetJournal.h"
#include "logbook/JetLogbookEngine.h"
#include "logbook/LogbookLock.h"

#include <QFileInfo>
#include <QtTest>

#include <chrono>
#include <future>
#include <thread>

using namespace PageWriterTest;

namespace {

const QString Lotw = QStringLiteral("APP_DXKeeper_LotW_QSL_RCVD");
// The longest a test waits for the other run to reach its wait.
constexpr std::chrono::seconds OtherRunLimit(60);

// The credits in two halves, each credit matching one QSO of the small fixture, and the cells
// each half marks.
const QByteArrayList FirstHalf = {Credit("DL1ABC", "20210704", "060700", "40m", "CW"),
                                  Credit("UA3ABC", "20180509", "090000", "20m", "SSB")};
const QByteArrayList SecondHalf = {Credit("SP9XYZ", "20200202", "020200", "80m", "SSB"),
                                   Credit("9A1A", "20160101", "000000", "20m", "RTTY")};
const std::vector<CellChange> FirstMarks = {{15, Lotw, "V"}, {18, Lotw, "V"}};
const std::vector<CellChange> BothMarks = {
    {15, Lotw, "V"}, {18, Lotw, "V"}, {16, Lotw, "V"}, {20, Lotw, "V"}};
const QString Summary =
    QStringLiteral("2 ADIF lines processed, 2 QSO's updated, 0 errors, 0 warnings.");

// A report that tells when the run begins to wait for the logbook.
class WaitWatch : public RecordingReport
{
public:
    std::promise<void> Waiting;

    void Log(const QByteArray& text) override
    {
        RecordingReport::Log(text);
        if (text == LogbookLock::WaitingNotice().toLatin1())
            Waiting.set_value(); // logged once a run
    }
};

} // namespace

class TestConcurrentWrite : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString logbook;
    QByteArray original;
    QMap<QString, TableExport> originalExport;

    QString CreditFile(const QString& name, const QByteArrayList& credits)
    {
        const QString path = dir->filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("<EOH>\r\n" + credits.join("\r\n") + "\r\n");
        return path;
    }

    QString ExportDifference(const std::vector<CellChange>& changes) const
    {
        return CompareExports(originalExport, ExportAll(logbook), changes);
    }

    // What another program's edit during a Write's flush needs: the Write's credit file, how
    // many changes its flush makes, the last page it rewrites, and an edit of a QSO on that page
    // as another program made it on a copy.
    struct EditDuringFlush
    {
        QString CreditFile;
        int Changes = 0;
        int PagesRewritten = 0;
        quint32 Last = 0;
        QByteArray OtherPage;   // that page as the other program left it
        QByteArray LeftByOther; // the logbook with that page alone changed
        std::vector<CellChange> OtherEdits;
    };

    void PrepareEditDuringFlush(EditDuringFlush& edit)
    {
        edit.CreditFile = CreditFile(QStringLiteral("credits.adi"), FirstHalf + SecondHalf);
        // A Write on a copy: how many changes its flush makes, and which pages it rewrites.
        const QString probe = dir->filePath(QStringLiteral("probe.mdb"));
        WriteFileBytes(probe, original);
        RecordingReport probeReport;
        JetCutPoint::ResetCount();
        {
            CreditReconciliation job(probeReport);
            job.SetWriteReport(false);
            QCOMPARE(RunReconciliation(job, edit.CreditFile, probe, false), QString());
        }
        edit.Changes = JetCutPoint::Count();
        const QList<quint32> rewritten = ChangedPages(original, FileBytes(probe));
        QVERIFY2(rewritten.size() >= 2, "the Write must rewrite several pages");
        edit.PagesRewritten = int(rewritten.size());
        edit.Last = rewritten.last();
        QVERIFY(qint64(edit.Last + 1) * JetPageSize <= original.size()); // a page of the file
        // The journal's header and one record a page, the pages, the journal's deletion.
        QCOMPARE(edit.Changes, 2 + 2 * edit.PagesRewritten);

        int edited = 0;
        LocatedQso where;
        for (int number = 1; number <= 23 && !edited; ++number) {
            where = LocateQso(logbook, number);
            if (where.Page == edit.Last)
                edited = number;
        }
        QVERIFY2(edited, "no QSO on the last page the Write rewrites");
        const QString other = dir->filePath(QStringLiteral("other.mdb"));
        WriteFileBytes(other, original);
        {
            JetPageWriter writer(other, QStringLiteral("QSOs"), {QStringLiteral("QTH")});
            writer.SetText(where.Page, where.Row, QStringLiteral("QTH"), QStringLiteral("Berlin"),
                           where.Expect);
            writer.Flush();
        }
        edit.LeftByOther = FileBytes(other);
        QCOMPARE(ChangedPages(original, edit.LeftByOther), QList<quint32>{edit.Last});
        edit.OtherPage = edit.LeftByOther.mid(qint64(edit.Last) * JetPageSize, JetPageSize);
        edit.OtherEdits = {{edited, QStringLiteral("QTH"), QStringLiteral("Berlin")}};
    }

    // A Write whose flush the other program's edit meets right before change `change`.
    QString WriteWithEditBefore(const EditDuringFlush& edit, int change, RecordingReport& report)
    {
        JetCutPoint::HoldBefore(change, [&] {
            QFile file(logbook);
            if (file.open(QIODevice::ReadWrite) && file.seek(qint64(edit.Last) * JetPageSize))
                file.write(edit.OtherPage);
        });
        CreditReconciliation job(report);
        job.SetWriteReport(false);
        JetCutPoint::ResetCount();
        return RunReconciliation(job, edit.CreditFile, logbook, false);
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        logbook = CopyOfSmallLogbook(*dir);
        QVERIFY(!logbook.isEmpty());
        original = FileBytes(logbook);
        originalExport = ExportAll(logbook);
    }

    void cleanup()
    {
        JetCutPoint::HoldBeforeCommit({});
        JetCutPoint::HoldBefore(0, {});
    }

    // The second run starts while the first Write is held before its flush; it waits for the
    // lock, and runs once the first has ended, or refuses when its wait is over first.
    void secondRun_data()
    {
        QTest::addColumn<bool>("verify"); // the second run: a Verify's read, or a Write
        QTest::addColumn<int>("msPerSecond");
        QTest::addColumn<bool>("runs");
        QTest::newRow("second Write waits, then runs") << false << 1000 << true;
        QTest::newRow("second Write refused after its wait") << false << 1 << false;
        QTest::newRow("Verify waits for the Write") << true << 1000 << true;
    }

    void secondRun()
    {
        QFETCH(bool, verify);
        QFETCH(int, msPerSecond);
        QFETCH(bool, runs);
        const QString firstCredits = CreditFile(QStringLiteral("first.adi"), FirstHalf);
        const QString secondCredits = CreditFile(QStringLiteral("second.adi"), SecondHalf);
        WaitWatch secondReport;
        QString secondError;
        QStringList readMarks; // what the Verify's read found in the first half's cells
        const auto second = [&] {
            if (!verify) {
                CreditReconciliation job(secondReport);
                job.SetWriteReport(false);
                job.SetCheckMarkedQsos(false); // the first half's marks back no credit of its own
                job.SetLogbookWaitMsPerSecond(msPerSecond);
                secondError = RunReconciliation(job, secondCredits, logbook, false);
                return;
            }
            LogbookWait wait;
            wait.TimeoutMs = LogbookWait::DefaultSeconds * msPerSecond;
            wait.Log = [&](const QString& text) { secondReport.Log(text.toLatin1()); };
            try {
                const auto book = JetLogbookEngine().OpenDatabase(logbook, false, wait);
                for (const LogbookQso& qso : book->Qsos())
                    if (qso.Number == 15 || qso.Number == 18)
                        readMarks << qso.LotwQslRcvd.value_or(QStringLiteral("NULL"));
            } catch (const std::exception& e) {
                secondError = QString::fromUtf8(e.what());
            }
        };
        std::thread secondThread;
        bool secondWaited = false;
        QByteArray backupOfFirst;
        JetCutPoint::HoldBeforeCommit([&] {
            backupOfFirst = FileBytes(logbook + QStringLiteral(".bak"));
            secondThread = std::thread(second);
            secondWaited = secondReport.Waiting.get_future().wait_for(OtherRunLimit) ==
                           std::future_status::ready;
            if (!runs && secondWaited)
                secondThread.join(); // it gives up while the first still holds the logbook
        });

        RecordingReport firstReport;
        CreditReconciliation first(firstReport);
        first.SetWriteReport(false);
        first.SetCheckMarkedQsos(false); // the summary ends the log
        const QString firstError = RunReconciliation(first, firstCredits, logbook, false);
        if (secondThread.joinable())
            secondThread.join();

        QVERIFY(secondWaited);
        QCOMPARE(firstError, QString());
        QCOMPARE(firstReport.Lines().last(), Summary);
        QCOMPARE(backupOfFirst, original);
        const QStringList secondLines = secondReport.Lines();
        QCOMPARE(secondLines.count(LogbookLock::WaitingNotice()), 1);
        if (!runs) {
            QCOMPARE(secondError, LogbookLock::BusyError(logbook));
            QCOMPARE(secondLines.last(), LogbookLock::WaitingNotice());
            // No backup of its own: the first run's stays.
            QCOMPARE(FileBytes(logbook + QStringLiteral(".bak")), original);
        } else {
            QCOMPARE(secondError, QString());
            if (verify)
                QCOMPARE(readMarks, QStringList({"V", "V"}));
            else
                QCOMPARE(secondLines.last(), Summary);
        }
        QVERIFY(!QFileInfo::exists(JetJournal::PathFor(logbook)));
        const QString difference = ExportDifference(runs && !verify ? BothMarks : FirstMarks);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Another program changes the logbook, or opens it, while the Write is held before its
    // flush: the Write writes nothing and says what it found.
    void otherProgram_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a page it rewrites changed") << "page";
        QTest::newRow("the size changed") << "size";
        QTest::newRow("its lock file appeared") << "lock file";
    }

    void otherProgram()
    {
        QFETCH(QString, change);
        const QString credits = CreditFile(QStringLiteral("credits.adi"), FirstHalf);
        const LocatedQso edited = LocateQso(logbook, 15); // the first credit's QSO
        const QString lockFile = dir->filePath(QStringLiteral("log.ldb"));
        std::vector<CellChange> otherEdits;
        QString found;
        QByteArray leftByOther;
        JetCutPoint::HoldBeforeCommit([&] {
            if (change == "page") {
                // As DXKeeper saves an edited QSO: a QTH on the page the Write marks.
                JetPageWriter other(logbook, QStringLiteral("QSOs"), {QStringLiteral("QTH")});
                other.SetText(edited.Page, edited.Row, QStringLiteral("QTH"),
                              QStringLiteral("Berlin"), edited.Expect);
                other.Flush();
                otherEdits = {{15, QStringLiteral("QTH"), QStringLiteral("Berlin")}};
                found = QStringLiteral("page %1").arg(edited.Page);
            } else if (change == "size") {
                QFile file(logbook);
                QVERIFY(file.open(QIODevice::Append));
                file.write(QByteArray(JetPageSize, '\0'));
                found = QStringLiteral("its size changed from %1 to %2 bytes")
                            .arg(original.size())
                            .arg(original.size() + JetPageSize);
            } else {
                QFile file(lockFile);
                QVERIFY(file.open(QIODevice::WriteOnly));
                found = QStringLiteral("its lock file \"%1\" appeared").arg(lockFile);
            }
            leftByOther = FileBytes(logbook);
        });

        RecordingReport report;
        CreditReconciliation job(report);
        job.SetWriteReport(false);
        const QString error = RunReconciliation(job, credits, logbook, false);

        const QString what = change == "lock file" ? QStringLiteral("opened in another program")
                                                   : QStringLiteral("changed by another program");
        QCOMPARE(error,
                 QStringLiteral("The logbook \"%1\" was %2 while Write ran (%3); nothing was "
                                "written. Close the other program and run Write again.")
                     .arg(logbook, what, found));
        QVERIFY(!report.Lines().last().contains(QStringLiteral("ADIF lines processed")));
        QVERIFY(FileBytes(logbook) == leftByOther);
        QVERIFY(!QFileInfo::exists(JetJournal::PathFor(logbook)));
        QCOMPARE(FileBytes(logbook + QStringLiteral(".bak")), original);
        const QString difference = ExportDifference(otherEdits);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Another program changes the last page the Write overwrites at each point of the flush:
    // while the journal is written and while the pages are. Each page is compared once more
    // right before it is overwritten, so the change is found, the pages written so far are put
    // back, and the logbook holds the other program's change alone.
    void otherProgramDuringFlush()
    {
        EditDuringFlush edit;
        PrepareEditDuringFlush(edit);
        if (QTest::currentTestFailed())
            return;
        // Every change but the journal's deletion, when every page is on disk.
        for (int change = 1; change < edit.Changes; ++change) {
            WriteFileBytes(logbook, original);
            RecordingReport report;
            const QString error = WriteWithEditBefore(edit, change, report);
            const QString point =
                QStringLiteral("held before change %1 of %2").arg(change).arg(edit.Changes);
            QVERIFY2(JetCutPoint::Count() >= change, qPrintable(point));
            QCOMPARE(error, QStringLiteral("The logbook \"%1\" was changed by another program "
                                           "while Write ran (page %2); nothing was written. Close "
                                           "the other program and run Write again.")
                                .arg(logbook)
                                .arg(edit.Last));
            QVERIFY2(!report.Lines().last().contains(QStringLiteral("ADIF lines processed")),
                     qPrintable(point));
            QVERIFY2(FileBytes(logbook) == edit.LeftByOther, qPrintable(point));
            QVERIFY2(!QFileInfo::exists(JetJournal::PathFor(logbook)), qPrintable(point));
            const QString difference = ExportDifference(edit.OtherEdits);
            QVERIFY2(difference.isEmpty(), qPrintable(point + QStringLiteral(": ") + difference));
        }
    }

    // A cut while the pages are put back after such a find: the journal was first cut down to
    // the pages written, so the next Write puts those back and keeps the other program's page.
    // Only a cut while that shorter journal is written leaves the whole one, and the logbook
    // goes back to what it was before the Write.
    void cutWhilePuttingBack()
    {
        EditDuringFlush edit;
        PrepareEditDuringFlush(edit);
        if (QTest::currentTestFailed())
            return;
        // Held before the last page's write: every other page is on disk.
        const int held = edit.Changes - 1;
        WriteFileBytes(logbook, original);
        RecordingReport report;
        QVERIFY(!WriteWithEditBefore(edit, held, report).isEmpty());
        const int refused = JetCutPoint::Count();
        const int written = edit.PagesRewritten - 1;
        // The shorter journal (its header, a record a page, its rename), the pages put back,
        // the journal's deletion.
        QCOMPARE(refused - held, 1 + written + 1 + written + 1);
        const int renamed = held + 1 + written + 1;
        const QString otherPageFile = dir->filePath(QStringLiteral("other-page.bin"));
        WriteFileBytes(otherPageFile, edit.OtherPage);
        for (int cut = held + 1; cut <= refused; ++cut) {
            WriteFileBytes(logbook, original);
            const int status = JournalTest::RunCut(QStringLiteral("edit-during-flush"),
                                                   {edit.CreditFile, logbook, QString::number(held),
                                                    QString::number(edit.Last), otherPageFile},
                                                   cut, false);
            const QString point =
                QStringLiteral("cut before change %1 of %2").arg(cut).arg(refused);
            QVERIFY2(status == JetCutPoint::ExitCode, qPrintable(point));
            QVERIFY2(QFileInfo::exists(JetJournal::PathFor(logbook)), qPrintable(point));
            QCOMPARE(JetJournal::Recover(logbook), QStringList{JetJournal::RecoveryNotice()});
            QVERIFY2(FileBytes(logbook) == (cut > renamed ? edit.LeftByOther : original),
                     qPrintable(point));
            QVERIFY2(!QFileInfo::exists(JetJournal::PathFor(logbook)), qPrintable(point));
            QVERIFY2(!QFileInfo::exists(JetJournal::PathFor(logbook) + ".new"), qPrintable(point));
        }
    }

    // An abort asked for while a Write waits for the logbook ends the run at once, without a
    // backup and without the summary.
    void abortDuringWait()
    {
        const LogbookLock holder(logbook, FileLock::Mode::Exclusive, {});
        const QString credits = CreditFile(QStringLiteral("credits.adi"), FirstHalf);
        RecordingReport report;
        report.AbortAfter = [] { return true; };
        CreditReconciliation job(report);
        job.SetWriteReport(false);
        QCOMPARE(RunReconciliation(job, credits, logbook, false), QString());
        QVERIFY(job.Aborted());
        QCOMPARE(report.Lines(), QStringList({"Writing credit data to the DxKeeper database...", "",
                                              "", LogbookLock::WaitingNotice()}));
        QVERIFY(!QFileInfo::exists(logbook + QStringLiteral(".bak")));
        QVERIFY(FileBytes(logbook) == original);
    }
};

// The Write of cutWhilePuttingBack() in a child process: Write of the credit file args[0] on the
// logbook args[1], held before change args[2] while page args[3] is overwritten with the bytes
// of the file args[4], as another program would change it.
const JournalTest::CutRegistration
    EditDuringFlushWrite(QStringLiteral("edit-during-flush"), [](const QStringList& args) {
        const QString logbook = args.value(1);
        const quint32 page = args.value(3).toUInt();
        const QByteArray otherPage = FileBytes(args.value(4));
        JetCutPoint::HoldBefore(args.value(2).toInt(), [&] {
            QFile file(logbook);
            if (file.open(QIODevice::ReadWrite) && file.seek(qint64(page) * JetPageSize))
                file.write(otherPage);
        });
        RecordingReport report;
        CreditReconciliation job(report);
        job.SetWriteReport(false);
        RunReconciliation(job, args.value(0), logbook, false);
    });

DXCC_TEST_MAIN_WITH_CHILD_WORK(TestConcurrentWrite)
#include "tst_concurrentwrite.moc"
