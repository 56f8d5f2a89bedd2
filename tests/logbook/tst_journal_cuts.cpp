// "Write" cut off before each of its changes to the disk, on copies of the small logbook
// fixtures: after every cut the next Write puts the logbook back byte for byte and then gives the
// file a whole run gives.

#include "JournalTestSupport.h"
#include "LogbookFixtures.h"
#include "logbook/JetJournal.h"
#include "logbook/JetLogbookEngine.h"
#include "tst_rowmoves_support.h"

#include <QFileInfo>
#include <QTest>

using namespace PageWriterTest;
using namespace JournalTest;

class TestJournalCuts : public QObject
{
    Q_OBJECT

private slots:
    void everyCut_data();
    void everyCut();
};

void TestJournalCuts::everyCut_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("fills"); // pages filled first (see RowMovesTest::Fill)
    QTest::addColumn<bool>("torn");
    for (const bool torn : {false, true}) {
        const QByteArray tag = torn ? " (torn)" : "";
        QTest::newRow("in place" + tag) << "small-v2000.mdb" << QString() << torn;
        QTest::newRow("overflow rows" + tag) << "small-v2000-overflow.mdb" << QString() << torn;
        // Page 29 with 1 byte free, page 36 with 100: rows move, and to a page added.
        QTest::newRow("rows move to a new page" + tag)
            << "small-v2000.mdb" << QStringLiteral("29:1,36:100") << torn;
    }
}

void TestJournalCuts::everyCut()
{
    try {
        QFETCH(QString, fixture);
        QFETCH(QString, fills);
        QFETCH(bool, torn);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString prepared = CopyFixture(dir, fixture, QStringLiteral("prepared.mdb"));
        RowMovesTest::Fill(prepared, fills, 0);
        const QByteArray original = FileBytes(prepared);
        const QMap<QString, TableExport> originalExport = ExportAll(prepared);

        const QString full = dir.filePath(QStringLiteral("full.mdb"));
        WriteFileBytes(full, original);
        const int changes = CountChanges([&] { RunWrite(full); });
        const QByteArray afterRun = FileBytes(full);
        const QList<quint32> changed = ChangedPages(original, afterRun);
        const quint32 oldPages = quint32(original.size() / JetPageSize);
        const auto overwritten =
            std::count_if(changed.begin(), changed.end(), [&](quint32 p) { return p < oldPages; });
        QVERIFY(overwritten > 0);
        if (!fills.isEmpty())
            QVERIFY2(afterRun.size() > original.size(), "the run adds no page");
        // The journal's header and its pages come first; from then on a cut leaves a journal
        // that puts the logbook back.
        const int journalWrites = 1 + int(overwritten);
        QVERIFY(changes > journalWrites);

        const QString path = dir.filePath(QStringLiteral("logbook.mdb"));
        for (int cut = 1; cut <= changes; ++cut) {
            const QByteArray at = QByteArray("cut before change ") + QByteArray::number(cut);
            WriteFileBytes(path, original);
            QCOMPARE(RunCut(QStringLiteral("write"), {path}, cut, torn), JetCutPoint::ExitCode);
            const bool whole = cut > journalWrites;
            if (whole)
                QVERIFY2(ThrowsWith([&] { JetLogbook(path, false); },
                                    QStringLiteral("The last Write on this logbook was cut off")),
                         at.constData());

            QStringList notices;
            {
                const std::unique_ptr<ILogbook> book = JetLogbookEngine().OpenDatabase(path, true);
                notices = book->Notices();
            }
            QCOMPARE(notices, whole ? QStringList{JetJournal::RecoveryNotice()} : QStringList());
            QVERIFY2(!QFileInfo::exists(JetJournal::PathFor(path)), at.constData());
            QVERIFY2(FileBytes(path) == original, at.constData());
            const QString difference = CompareExports(originalExport, ExportAll(path), {});
            QVERIFY2(difference.isEmpty(), qPrintable(at + ": " + difference.toUtf8()));

            RunWrite(path);
            QVERIFY2(FileBytes(path) == afterRun, at.constData());
        }
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

DXCC_TEST_MAIN_WITH_CHILD_WORK(TestJournalCuts)
#include "tst_journal_cuts.moc"
