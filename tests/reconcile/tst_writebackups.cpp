// The backups of "Write": each Write that changes the logbook first moves the older copies down
// ("<logbook>.bak" to ".bak.1" ... ".bak.4", the oldest dropped) and copies the logbook to
// ".bak"; a Write with nothing to change writes nothing, not even a backup, and the line before
// the summary says what the Write did. Every logbook is checked with mdb-export.

#include "../logbook/JournalTestSupport.h"
#include "LogbookExport.h"
#include "ReconcileTestSupport.h"
#include "RecordingReport.h"

#include "logbook/FileBackup.h"
#include "reconcile/CreditReconciliation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Credits of the small fixture, each matching one QSO whose LoTW status is not "V" yet.
const QByteArrayList OneQsoEach = {Credit("DL1ABC", "20210704", "060700", "40m", "CW"),
                                   Credit("SP9XYZ", "20200202", "020200", "80m", "SSB"),
                                   Credit("UA3ABC", "20180509", "090000", "20m", "SSB"),
                                   Credit("PY2AAA", "20171010", "101000", "10m", "SSB"),
                                   Credit("9A1A", "20160101", "000000", "20m", "RTTY"),
                                   Credit("EA8/G3ABC", "20230115", "143000", "12m", "SSB")};
// Its QSO is confirmed by LoTW already.
const QByteArray Confirmed = Credit("ZL2ABC", "20230115", "143000", "20m", "SSB");
const QByteArray NotInLog = Credit("K9ZZZ", "20230115", "143000", "20m", "SSB");

} // namespace

class TestWriteBackups : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString logbook;
    QString creditFile;

    // Runs a Write of `credits`; its log.
    QStringList Write(const QByteArrayList& credits)
    {
        QFile file(creditFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {QStringLiteral("cannot write the credit file")};
        file.write("<EOH>\r\n" + credits.join("\r\n") + "\r\n");
        file.close();
        RecordingReport report;
        CreditReconciliation job(report);
        job.SetWriteReport(false);
        job.SetCheckMarkedQsos(false); // tst_markedqsos has the marked QSOs no credit backs
        const QString error = RunReconciliation(job, creditFile, logbook, false);
        return error.isEmpty() ? report.Lines() : QStringList{error};
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        logbook = CopyOfSmallLogbook(*dir);
        QVERIFY(!logbook.isEmpty());
        creditFile = dir->filePath(QStringLiteral("credits.adi"));
    }

    // Six Writes, each marking one QSO: after each, ".bak" to ".bak.4" hold the logbook as it
    // was before the last Writes, newest first; the sixth drops the copy of the first.
    void fiveBackupsKept()
    {
        QList<QByteArray> beforeWrite; // the logbook's bytes before each Write
        const QString backup = logbook + QStringLiteral(".bak");
        for (qsizetype run = 0; run < OneQsoEach.size(); ++run) {
            beforeWrite << Bytes(logbook);
            const LogbookExport before = LogbookExport::Read(logbook);
            QVERIFY(before.ok);
            const QStringList lines = Write({OneQsoEach[run]});
            QCOMPARE(lines.mid(lines.size() - 4),
                     QStringList({"Backup: " + QDir::toNativeSeparators(backup),
                                  "1 QSO was marked now; 0 were confirmed already.", "",
                                  "1 ADIF lines processed, 1 QSO's updated, 0 errors, 0 "
                                  "warnings."}));
            QCOMPARE(LogbookExport::Differences(before, LogbookExport::Read(logbook)).size(), 1);
            for (int age = 0; age < FileBackup::Kept; ++age) {
                const QString copy = FileBackup::Older(backup, age);
                if (age > run) {
                    QVERIFY2(!QFile::exists(copy), qPrintable(copy));
                    continue;
                }
                QVERIFY2(Bytes(copy) == beforeWrite[run - age], qPrintable(copy));
                QCOMPARE(LogbookExport::Differences(LogbookExport::Read(copy),
                                                    LogbookExport::Read(logbook))
                             .size(),
                         age + 1);
            }
            QVERIFY(!QFile::exists(FileBackup::Older(backup, FileBackup::Kept)));
        }
        // The logbook as it was before the first Write is gone now, that of the second stays.
        for (int age = 0; age < FileBackup::Kept; ++age)
            QVERIFY(Bytes(FileBackup::Older(backup, age)) != beforeWrite.first());
        QStringList files = QDir(dir->path()).entryList(QDir::Files);
        files.sort();
        QCOMPARE(files, QStringList({"credits.adi", "log.mdb", "log.mdb.bak", "log.mdb.bak.1",
                                     "log.mdb.bak.2", "log.mdb.bak.3", "log.mdb.bak.4"}));
    }

    // The line before the summary; a Write with nothing to change writes no page, makes no
    // backup and leaves the older one as it was.
    void tally_data()
    {
        QTest::addColumn<QByteArrayList>("credits");
        QTest::addColumn<QString>("tally");
        QTest::addColumn<bool>("changes");
        QTest::newRow("one marked") << QByteArrayList{OneQsoEach[0]}
                                    << "1 QSO was marked now; 0 were confirmed already." << true;
        QTest::newRow("two marked, one confirmed already")
            << QByteArrayList{OneQsoEach[0], Confirmed, OneQsoEach[1]}
            << "2 QSOs were marked now; 1 was confirmed already." << true;
        QTest::newRow("one marked, the same QSO again")
            << QByteArrayList{OneQsoEach[0], OneQsoEach[0]}
            << "1 QSO was marked now; 0 were confirmed already." << true;
        QTest::newRow("every match confirmed already")
            << QByteArrayList{Confirmed, Confirmed}
            << "The matched QSO was confirmed already; the logbook was left as it was." << false;
        QTest::newRow("no match") << QByteArrayList{NotInLog}
                                  << "No credit matched a QSO; the logbook was left as it was."
                                  << false;
    }

    void tally()
    {
        QFETCH(QByteArrayList, credits);
        QFETCH(QString, tally);
        QFETCH(bool, changes);
        const QString backup = logbook + QStringLiteral(".bak");
        QFile older(backup);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("the backup of an earlier Write");
        older.close();
        const QByteArray original = Bytes(logbook);
        const LogbookExport before = LogbookExport::Read(logbook);

        QStringList lines;
        const int fileChanges = JournalTest::CountChanges([&] { lines = Write(credits); });
        QCOMPARE(lines.at(lines.size() - 3), tally);
        QCOMPARE(lines.last().endsWith(QStringLiteral(" warnings.")), true);
        QCOMPARE(lines.contains("Backup: " + QDir::toNativeSeparators(backup)), changes);
        QCOMPARE(fileChanges > 0, changes);
        const QStringList differences =
            LogbookExport::Differences(before, LogbookExport::Read(logbook));
        QCOMPARE(differences.isEmpty(), !changes);
        if (changes) {
            QCOMPARE(Bytes(backup), original);
            QCOMPARE(Bytes(backup + ".1"), QByteArray("the backup of an earlier Write"));
        } else {
            QVERIFY(Bytes(logbook) == original);
            QCOMPARE(Bytes(backup), QByteArray("the backup of an earlier Write"));
            QVERIFY(!QFile::exists(backup + ".1"));
        }
    }
};

QTEST_GUILESS_MAIN(TestWriteBackups)
#include "tst_writebackups.moc"
