#include "DownloadExpectations.h"
#include "DownloadTestWindow.h"
#include "WindowParts.h"
#include "SampleServerProcess.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// "Abort" clicked while a page loads: the login, the k-th credit list or a detail page. The
// server holds that page back, and a timer clicks "Abort" once it has seen the request.
class TestDownloadAbort : public QObject
{
    Q_OBJECT

    static QByteArray Records(int count)
    {
        QFile file(QStringLiteral(DXCC_TEST_DATA "/download/credits-K1ABC.adi"));
        file.open(QIODevice::ReadOnly);
        const QByteArrayList lines = file.readAll().split('\n');
        return lines.mid(0, count + 1).join('\n') + '\n';
    }

private slots:
    void abort_data()
    {
        QTest::addColumn<QByteArray>("slowPage");
        QTest::addColumn<QByteArrayList>("log");
        QTest::addColumn<QByteArray>("creditFile"); // "(unchanged)": the old file stays
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("requests");

        const QByteArrayList aborting{"Aborting operation..."};
        const QByteArray unchanged = "(unchanged)";

        // The load ends at once, and the download ends without another line.
        QTest::newRow("login") << QByteArray("/lotwuser/default")
                               << QByteArrayList{"Logging in to LotW...", "Aborting operation..."}
                               << unchanged << 0 << 1;
        // That list's load ends at once, it adds no link; no detail page is loaded.
        QTest::newRow("1st list") << QByteArray("aw_id=DXCC-M&")
                                  << LoggedInTexts() + ListTexts({{"DXCC-M", aborting}}, 1) +
                                         QByteArrayList{FoundText(0)}
                                  << unchanged << 0 << 2;
        QTest::newRow("9th list") << QByteArray("aw_id=DXCC-20&")
                                  << LoggedInTexts() + ListTexts({{"DXCC-20", aborting}}, 9) +
                                         QByteArrayList{FoundText(5)}
                                  << unchanged << 0 << 10;
        QTest::newRow("16th list") << QByteArray("aw_id=DXCC-CHAL&")
                                   << LoggedInTexts() + ListTexts({{"DXCC-CHAL", aborting}}, 16) +
                                          QByteArrayList{FoundText(5)}
                                   << unchanged << 0 << 17;
        // The last list too: the download ends there, without detail pages.
        QTest::newRow("17th list")
            << QByteArray("aw_id=DXCC-SAT&")
            << LoggedInTexts() + ListTexts({{"DXCC-SAT", aborting}}) + QByteArrayList{FoundText(6)}
            << unchanged << 0 << 18;
        // That page's load ends at once; the file is saved with the records read before it.
        QTest::newRow("3rd detail page")
            << QByteArray("qso=33")
            << LoggedInTexts() + ListTexts() +
                   QByteArrayList{FoundText(7), "Downloading QSO data...\r", "    W1AW",
                                  "    G4'XYZ", "Aborting operation...", "\rSaving ADIF..."} +
                   AllNewTexts(K1abcCreditTexts().mid(0, 2)) + QByteArrayList{"Done"}
            << Records(2) << 2 << 21;
        // The first page's load ends at once: not one record, so the older file stays.
        QTest::newRow("1st detail page")
            << QByteArray("qso=1001")
            << LoggedInTexts() + ListTexts() +
                   QByteArrayList{FoundText(7), "Downloading QSO data...\r", "Aborting operation...",
                                  "\rNo detail page could be read; the credit file was left as it was.",
                                  "Done"}
            << unchanged << 0 << 19;
    }

    void abort()
    {
        QFETCH(QByteArray, slowPage);
        QFETCH(QByteArrayList, log);
        QFETCH(QByteArray, creditFile);
        QFETCH(int, progress);
        QFETCH(int, requests);

        SampleServerProcess server;
        QCOMPARE(server.Start({"--slow-page", QString::fromLatin1(slowPage), "1.5"}), QString());
        DownloadTestWindow window(server.BaseAddress());
        window.Fill("K1ABC", "s3cret pass&word");
        window.WriteCreditFile("previous credits\r\n");
        TMainForm& form = window.Form();

        QTimer poll;
        QString buttonsAtAbort; // Download and Abort enabled (1) or not (0) when clicked
        int clicks = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const QByteArrayList seen = server.Requests();
            if (clicks > 0 || seen.isEmpty() ||
                !seen.last().split('\t').value(1).contains(slowPage))
                return;
            ++clicks;
            buttonsAtAbort = QString::number(DownloadButton(form)->isEnabled()) +
                             QString::number(AbortButton(form)->isEnabled());
            AbortButton(form)->click();
        });
        poll.start(10);
        QVERIFY(window.Download());
        poll.stop();

        QCOMPARE(clicks, 1);
        QCOMPARE(buttonsAtAbort, QString("01"));
        QCOMPARE(window.Errors, QStringList());
        QCOMPARE(form.LogLines(), PaneLines(log));
        QCOMPARE(window.CreditFile(),
                 creditFile == "(unchanged)" ? "previous credits\r\n" : creditFile);
        QCOMPARE(window.ProgressValues, ProgressThrough(progress));
        QCOMPARE(server.Requests().size(), requests);
        QVERIFY(!form.Busy());
        QVERIFY(!form.DownloadRunning());
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestDownloadAbort test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_downloadabort.moc"
