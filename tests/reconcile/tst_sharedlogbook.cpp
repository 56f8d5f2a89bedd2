// Write on Windows while another program holds the logbook open: one that may write it makes
// Write refuse at once with a clear message, before any backup, and the logbook stays as it
// was; one that only reads it lets Write run.
#include "ReconcileTestSupport.h"
#include "RecordingReport.h"

#include "logbook/JetJournal.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <windows.h>

namespace {

// Two credits that each match one QSO of the small fixture, so a Write that runs marks both and
// reports 2 updated.
const QByteArrayList Credits = {Credit("DL1ABC", "20210704", "060700", "40m", "CW"),
                                Credit("UA3ABC", "20180509", "090000", "20m", "SSB")};
const QString Summary =
    QStringLiteral("2 ADIF lines processed, 2 QSO's updated, 0 errors, 0 warnings.");

// Returns a marker text when the file cannot be read, so a failed read never compares equal to
// real contents.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestSharedLogbook : public QObject
{
    Q_OBJECT

private slots:
    // access and share are the CreateFileW flags the other program opens the logbook with; both
    // rows with write access refuse whatever the share mode, and read-only access lets Write go
    // on.
    void otherProgramHoldsLogbook_data()
    {
        QTest::addColumn<uint>("access");
        QTest::addColumn<uint>("share");
        QTest::addColumn<bool>("refused");
        const uint readWrite = GENERIC_READ | GENERIC_WRITE;
        QTest::newRow("open for writing, sharing reading and writing (as Jet opens it)")
            << readWrite << uint(FILE_SHARE_READ | FILE_SHARE_WRITE) << true;
        QTest::newRow("open for writing, sharing reading")
            << readWrite << uint(FILE_SHARE_READ) << true;
        QTest::newRow("open for reading, sharing reading and writing")
            << uint(GENERIC_READ) << uint(FILE_SHARE_READ | FILE_SHARE_WRITE) << false;
    }

    void otherProgramHoldsLogbook()
    {
        QFETCH(uint, access);
        QFETCH(uint, share);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QString logbook = CopyOfSmallLogbook(dir);
        QVERIFY(!logbook.isEmpty());
        const QByteArray original = Bytes(logbook);
        const QString credits = dir.filePath(QStringLiteral("credits.adi"));
        {
            QFile file(credits);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<EOH>\r\n" + Credits.join("\r\n") + "\r\n");
        }

        // Held open across the whole run and closed only after the job is gone.
        const HANDLE other =
            CreateFileW(reinterpret_cast<const wchar_t*>(logbook.utf16()), access, share, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(other != INVALID_HANDLE_VALUE);
        RecordingReport report;
        QString error;
        {
            // The inner scope destroys the job before the other handle is closed.
            CreditReconciliation job(report);
            job.SetWriteReport(false);
            error = RunReconciliation(job, credits, logbook, false);
        }
        CloseHandle(other);

        // A refusal leaves no summary, no backup and the original bytes.
        if (refused) {
            QCOMPARE(error, QStringLiteral("The logbook \"%1\" is open for writing in another "
                                           "program; nothing was written. Close the other "
                                           "program and run Write again.")
                                .arg(logbook));
            QVERIFY(report.Lines().filter(QStringLiteral("ADIF lines processed")).isEmpty());
            QCOMPARE(Bytes(logbook), original);
            QVERIFY(!QFileInfo::exists(logbook + QStringLiteral(".bak")));
        } else {
            QCOMPARE(error, QString());
            // The summary (the look at the marked QSOs may add a line after it).
            QCOMPARE(report.Lines().filter(QStringLiteral("ADIF lines processed")),
                     QStringList{Summary});
            QVERIFY(Bytes(logbook) != original);
            QCOMPARE(Bytes(logbook + QStringLiteral(".bak")), original);
        }
        // In both cases no journal is left behind.
        QVERIFY(!QFileInfo::exists(JetJournal::PathFor(logbook)));
    }
};

QTEST_GUILESS_MAIN(TestSharedLogbook)
#include "tst_sharedlogbook.moc"
