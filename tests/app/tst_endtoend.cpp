/*
 * Runs the whole flow against the built-in sample. It downloads the credits and copies the sample
 * logbook, then runs Verify, which must leave the logbook unchanged. Write then marks 13 QSOs and
 * keeps a backup equal to the original, and a second Verify reports the same findings.
 * LogbookExport snapshots of the logbook, taken before and after each step, are compared cell by
 * cell.
 */
#include "DownloadTestWindow.h"
#include "LogbookExport.h"
#include "SampleServerProcess.h"
#include "WindowParts.h"
#include "app/TMainForm.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The whole flow through the window: "Download" from the sample LoTW server, then "Verify",
// "Write" and "Verify" again against a copy of the sample logbook.
class TestEndToEnd : public QObject
{
    Q_OBJECT

    // The record of the downloaded credit file that contains part.
    static QString Record(const DownloadTestWindow& window, const QByteArray& part)
    {
        // Returns the trimmed record line, or placeholder text naming part, so a failed comparison
        // shows which record is missing.
        for (const QByteArray& line : window.CreditFile().split('\n'))
            if (line.contains(part))
                return QString::fromLatin1(line.trimmed());
        return QStringLiteral("<no record with %1>").arg(QString::fromLatin1(part));
    }

    static QStringList Findings(TMainForm& form, bool checkOnly)
    {
        QStringList lines = form.LogLines();
        const QString opening = checkOnly ? QStringLiteral("Comparing credit data to the DxKeeper database...")
                                          : QStringLiteral("Writing credit data to the DxKeeper database...");
        // The first log line must match the mode, which is comparing for Verify and writing for
        // Write.
        if (lines.value(0) != opening)
            return {QStringLiteral("<opening line missing>")};
        // Skips the first three lines and returns the rest, which starts at the findings.
        return lines.mid(3);
    }

private slots:
    void downloadVerifyWriteVerify()
    {
        SampleServerProcess server;
        QCOMPARE(server.Start({}, SampleServerProcess::DataSet::BuiltInSample), QString());
        DownloadTestWindow window(server.BaseAddress());
        TMainForm& form = window.Form();
        window.Fill(QStringLiteral("K1ABC"), QStringLiteral("s3cret pass&word"));
        QVERIFY(window.Download());
        QCOMPARE(window.Errors, QStringList());
        QCOMPARE(form.LogLines().last(), QStringLiteral("Done"));
        QVERIFY(!form.Busy());
        QVERIFY(!form.DownloadRunning());
        form.ApplyEnablingRules();
        QVERIFY(DownloadButton(form)->isEnabled());
        QVERIFY(!AbortButton(form)->isEnabled());

        const QString logbook = QFileInfo(window.CreditFilePath()).absolutePath() + QStringLiteral("/log.mdb");
        QVERIFY(QFile::copy(QStringLiteral(DXCC_FIXTURES_DIR "/small-v2000.mdb"), logbook));
        // Gives the owner read and write access, so Write can change the copy even if the fixture
        // file is read-only.
        QFile(logbook).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        LogbookEdit(form)->setText(logbook);
        form.ApplyEnablingRules();
        QVERIFY(VerifyButton(form)->isEnabled());
        const LogbookExport before = LogbookExport::Read(logbook);
        QVERIFY(before.ok);

        // One warning and three errors. The empty string stands for the blank line that follows
        // the findings.
        const QStringList findings = {
            "wrn: Wrong date:   " + Record(window, "DL1ABC"),
            "ERR: Not in log:   " + Record(window, "OH0ZZZ"),
            "ERR: 3 QSO in log: " + Record(window, "143030"),
            "ERR: Wrong date:   " + Record(window, "20220601"),
            "",
        };
        // %1 becomes "verified" or "updated". The 3 errors and 1 warning match the findings above.
        const QString summary = QStringLiteral("17 ADIF lines processed, 14 QSO's %1, 3 errors, 1 warnings.");
        const QFileInfo credits(window.CreditFilePath());
        // QSO 22 holds V as card too, which no card credit of the sample backs.
        const QString details = QStringLiteral("Details of 4 credits and 1 marked QSO that need a look: ") +
                                QDir::toNativeSeparators(credits.dir().filePath(credits.completeBaseName() + "-mismatches.csv"));
        const QString marked =
            QStringLiteral("1 QSO is marked as credited in the logbook, but no credit of the file matches it.");

        VerifyButton(form)->click();
        QCOMPARE(window.Errors, QStringList());
        QCOMPARE(Findings(form, true), (findings + QStringList{summary.arg("verified"), details, marked}));
        // Verify must not change the logbook.
        QCOMPARE(LogbookExport::Differences(before, LogbookExport::Read(logbook)), QStringList());

        WriteButton(form)->click();
        QCOMPARE(window.Errors, QStringList());
        const QStringList written = {QStringLiteral("Backup: ") + QDir::toNativeSeparators(logbook + ".bak"),
                                     QStringLiteral("13 QSOs were marked now; 1 was confirmed already."), ""};
        // In write mode the findings come without their blank line, followed by the backup path,
        // the count of marked QSOs and a blank line.
        QCOMPARE(Findings(form, false), (findings.mid(0, findings.size() - 1) + written +
                                         QStringList{summary.arg("updated"), details, marked}));
        const LogbookExport after = LogbookExport::Read(logbook);
        const QString lotw = QStringLiteral("APP_DXKeeper_LotW_QSL_RCVD");
        const QString paper = QStringLiteral("QSL_Rcvd");
        QStringList changed;
        // Each pair is a QSO and the column that changes to V: 11 in the LoTW column and 2 in the
        // paper column. That makes 13, the same count as the "13 QSOs were marked now" line.
        for (const auto& [qso, column] : QList<std::pair<QString, QString>>{
                 {"1", lotw}, {"10", lotw}, {"11", lotw}, {"13", lotw}, {"15", lotw}, {"16", paper},
                 {"17", lotw}, {"18", lotw}, {"19", paper}, {"20", lotw}, {"23", lotw}, {"6", lotw}, {"7", lotw}})
            changed << QStringLiteral("%1/%2: %3 -> V").arg(qso, column, before.Cell(qso, column));
        QCOMPARE(LogbookExport::Differences(before, after), changed);
        // The backup must match the logbook as it was before Write.
        QCOMPARE(LogbookExport::Differences(before, LogbookExport::Read(logbook + ".bak")), QStringList());

        VerifyButton(form)->click();
        // The second Verify reports the same findings, and the logbook stays as Write left it.
        QCOMPARE(Findings(form, true), (findings + QStringList{summary.arg("verified"), details, marked}));
        QCOMPARE(LogbookExport::Differences(after, LogbookExport::Read(logbook)), QStringList());
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_endtoend.moc"
