/*
 * Checks which settings key holds each DXCC account's credit file and which path CreditFileSetting
 * gives. Each paths row writes its [Settings] lines into a fresh temporary settings file and asks
 * for one account's path, with "/default/dxcc-credits.adi" as the path when nothing is set.
 */
#include "download/DownloadSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Each DXCC account's credit file as the settings file gives it: its own key, else beside the
// first account's.
class TestAccountCreditFiles : public QObject
{
    Q_OBJECT

private slots:
    void keys_data()
    {
        QTest::addColumn<int>("account");
        QTest::addColumn<QString>("key");
        QTest::newRow("first") << 1 << "AdifFile";
        QTest::newRow("second") << 2 << "AdifFileAccount2";
        // The account number is appended as it is, with no padding, from the second account on.
        QTest::newRow("twelfth") << 12 << "AdifFileAccount12";
    }

    void keys()
    {
        QFETCH(int, account);
        QFETCH(QString, key);
        QCOMPARE(CreditFileKey(account), key);
    }

    void paths_data()
    {
        QTest::addColumn<QStringList>("settings"); // lines of [Settings]
        QTest::addColumn<int>("account");
        QTest::addColumn<QString>("path");
        const QString first = QStringLiteral("AdifFile=/home/k1abc/dxcc credits.adi");
        QTest::newRow("first account") << QStringList{first} << 1 << "/home/k1abc/dxcc credits.adi";
        QTest::newRow("first account, no key") << QStringList{} << 1 << "/default/dxcc-credits.adi";
        // A key that is present but empty counts as given, so the path is empty and the default is
        // not used.
        QTest::newRow("first account, empty key") << QStringList{"AdifFile="} << 1 << "";
        // A derived path drops the first path's extension and adds "-account-N.adi":
        // "/home/k1abc/dxcc credits.adi" gives "/home/k1abc/dxcc credits-account-2.adi".
        QTest::newRow("second beside the first")
            << QStringList{first} << 2 << "/home/k1abc/dxcc credits-account-2.adi";
        QTest::newRow("second, its own key")
            << QStringList{first, "AdifFileAccount2=/elsewhere/kp4.adi"} << 2
            << "/elsewhere/kp4.adi";
        QTest::newRow("another account's key does not count")
            << QStringList{first, "AdifFileAccount2=/elsewhere/kp4.adi"} << 3
            << "/home/k1abc/dxcc credits-account-3.adi";
        QTest::newRow("second, its key empty")
            << QStringList{first, "AdifFileAccount2="} << 2 << "";
        QTest::newRow("second, no first key") << QStringList{} << 2
                                              << "/default/dxcc-credits-account-2.adi";
        // For the other accounts an emptied first key is taken as missing, so the default is
        // derived from instead.
        QTest::newRow("second, the first emptied")
            << QStringList{"AdifFile="} << 2 << "/default/dxcc-credits-account-2.adi";
        // Without an extension ".adi" is still added; with two dots only the last extension goes.
        QTest::newRow("first without extension")
            << QStringList{"AdifFile=/data/credits"} << 4 << "/data/credits-account-4.adi";
        QTest::newRow("first with two dots")
            << QStringList{"AdifFile=/data/k1abc.home.adi"} << 2 << "/data/k1abc.home-account-2.adi";
        QTest::newRow("first in the current folder")
            << QStringList{"AdifFile=credits.adi"} << 2 << "credits-account-2.adi";
    }

    void paths()
    {
        QFETCH(QStringList, settings);
        QFETCH(int, account);
        QFETCH(QString, path);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("dxcc-credits.ini"));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The lines are joined with CRLF after the section header; with no lines the section is
        // empty.
        file.write("[Settings]\r\n" + settings.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
        file.close();
        QCOMPARE(CreditFileSetting(ini, account, QStringLiteral("/default/dxcc-credits.adi")),
                 path);
    }
};

QTEST_GUILESS_MAIN(TestAccountCreditFiles)
#include "tst_accountcreditfiles.moc"
