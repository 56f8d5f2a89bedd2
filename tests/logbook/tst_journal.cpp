// The journal beside a logbook: journals that are not whole, that belong to another file or are
// read-only, a folder where none can be created, and confirmations kept when a run ends early.

#include "HostTool.h"
#include "JournalTestSupport.h"
#include "LogbookFixtures.h"
#include "logbook/JetJournal.h"
#include "logbook/JetLogbookEngine.h"
#include "tst_pagewriter_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace PageWriterTest;

namespace {

constexpr quint32 QsoPage = 29; // the first data page of table QSOs in the small fixtures

QByteArray Page(const QByteArray& file, quint32 page)
{
    return file.mid(qsizetype(page) * JetPageSize, JetPageSize);
}

} // namespace

class TestJournal : public QObject
{
    Q_OBJECT

private slots:
    void journals_data();
    void journals();
    void noRoomForTheJournal();
    void earlyEndKeepsConfirmations();
};

void TestJournal::journals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("writeError"); // of a Write open; empty: it opens
    QTest::addColumn<QString>("readError");  // of a Verify open; empty: it opens
    QTest::addColumn<bool>("restored");      // the page the cut-off Write changed is put back
    QTest::addColumn<bool>("journalStays");
    const QString cutOff = QStringLiteral("The last Write on this logbook was cut off; run Write "
                                          "once to repair it, or restore the backup");
    const QString foreign = QStringLiteral("does not belong to it (");
    QTest::newRow("whole") << "whole" << QString() << cutOff << true << false;
    QTest::newRow("read-only journal") << "read-only" << QString() << cutOff << true << false;
    QTest::newRow("wrong checksum") << "checksum" << QString() << QString() << false << false;
    QTest::newRow("cut off in its header") << "header" << QString() << QString() << false << false;
    QTest::newRow("another file") << "other file" << foreign + "it was written for another file"
                                  << foreign << false << true;
    QTest::newRow("another size") << "other size" << foreign + "it was written for a file of"
                                  << foreign << false << true;
}

// A Write cut off after it changed page 29 of the logbook, with the journal of that Write beside
// it, made the way `kind` says.
void TestJournal::journals()
{
    QFETCH(QString, kind);
    QFETCH(QString, writeError);
    QFETCH(QString, readError);
    QFETCH(bool, restored);
    QFETCH(bool, journalStays);
    try {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = CopyFixture(dir, QStringLiteral("small-v2000.mdb"));
        const QByteArray original = FileBytes(path);
        const QByteArray otherHeader = Page(FileBytes(FixturePath("small-v2003.mdb")), 0);
        const qint64 size = original.size();
        QByteArray journal = JetJournal::Make(
            kind == "other file" ? otherHeader : Page(original, 0),
            kind == "other size" ? size - JetPageSize : size,
            kind == "other size" ? size - JetPageSize : size, {{QsoPage, Page(original, QsoPage)}});
        if (kind == "checksum")
            journal[journal.size() - 100] = char(journal[journal.size() - 100] ^ 0x10);
        if (kind == "header")
            journal.truncate(journal.size() / 50);
        const QString journalPath = JetJournal::PathFor(path);
        WriteFileBytes(journalPath, journal);
        if (kind == "read-only")
            QFile::setPermissions(journalPath, QFile::ReadOwner | QFile::ReadGroup);
        QByteArray cut = original;
        const bool pageWritten = kind == "whole" || kind == "read-only" || kind.startsWith("other");
        if (pageWritten) // the cut tore the page: its second half is zeros
            cut.replace(qsizetype(QsoPage) * JetPageSize + JetPageSize / 2, JetPageSize / 2,
                        QByteArray(JetPageSize / 2, '\0'));
        WriteFileBytes(path, cut);

        QString text;
        if (readError.isEmpty())
            QCOMPARE(JetLogbookEngine().OpenDatabase(path, false)->Notices(), QStringList());
        else
            QVERIFY2(
                ThrowsWith([&] { JetLogbookEngine().OpenDatabase(path, false); }, readError, &text),
                qPrintable(text));
        QCOMPARE(FileBytes(path), cut);
        QCOMPARE(FileBytes(journalPath), journal);

        if (writeError.isEmpty()) {
            const QStringList notices = JetLogbookEngine().OpenDatabase(path, true)->Notices();
            QCOMPARE(notices, restored ? QStringList{JetJournal::RecoveryNotice()} : QStringList());
            QCOMPARE(FileBytes(path), original);
        } else {
            QVERIFY2(
                ThrowsWith([&] { JetLogbookEngine().OpenDatabase(path, true); }, writeError, &text),
                qPrintable(text));
            QVERIFY2(text.contains(path) && text.contains(journalPath), qPrintable(text));
            QCOMPARE(FileBytes(path), cut);
            QVERIFY(!QFileInfo::exists(path + QStringLiteral(".bak")));
        }
        QCOMPARE(QFileInfo::exists(journalPath), journalStays);
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

// A logbook name that leaves no room for the journal's: Write refuses before anything changes.
void TestJournal::noRoomForTheJournal()
{
    try {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString name = QString(248, QLatin1Char('L')) + QStringLiteral(".mdb");
        const QString path = CopyFixture(dir, QStringLiteral("small-v2000.mdb"), name);
        const int longest = HostTool::LongestLibraryPath();
        if (longest > 0 && path.size() > longest)
            QSKIP("a file name this long makes a path that libmdb cannot open on this system, so "
                  "the logbook itself cannot be read");
        const QByteArray before = FileBytes(path);
        QString text;
        QVERIFY2(ThrowsWith([&] { JetLogbookEngine().OpenDatabase(path, true); },
                            QStringLiteral("Cannot create the journal \"%1\" beside the logbook "
                                           "\"%2\"")
                                .arg(JetJournal::PathFor(path), path),
                            &text),
                 qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("the logbook was not changed")), qPrintable(text));
        QCOMPARE(FileBytes(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

// A run that ends early (an error after some credits were marked) closes the logbook without
// Flush(): what was marked until then reaches the file all the same.
void TestJournal::earlyEndKeepsConfirmations()
{
    try {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = CopyFixture(dir, QStringLiteral("small-v2000.mdb"));
        const QMap<QString, TableExport> before = ExportAll(path);
        {
            const std::unique_ptr<ILogbook> book = JetLogbookEngine().OpenDatabase(path, true);
            // QSO 15 is the only DL1ABC, 40m, CW.
            book->SetConfirmed(StatusColumn::QslRcvd, "DL1ABC", "40m", "CW", std::nullopt);
        }
        QVERIFY(!QFileInfo::exists(JetJournal::PathFor(path)));
        const QString difference =
            CompareExports(before, ExportAll(path), {{15, QStringLiteral("QSL_Rcvd"), "V"}});
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

DXCC_TEST_MAIN_WITH_CHILD_WORK(TestJournal)
#include "tst_journal.moc"
