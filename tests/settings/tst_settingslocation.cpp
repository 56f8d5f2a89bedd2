// Where the settings file lies: beside the program, or in the user's configuration folder when
// the program's folder cannot be written. Runs as an unprivileged user (see isolated-run), so
// that a folder without write permission really is one.
#include "settings/SettingsLocation.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestSettingsLocation : public QObject
{
    Q_OBJECT

private slots:
    // Checks the premise of the test: once a folder allows only read and search to its owner,
    // creating a file in it must fail. For root it would succeed, and the read-only rows would
    // prove nothing. Write permission is given back afterwards so the temporary folder can be
    // removed.
    void initTestCase()
    {
        QTemporaryDir probe;
        QVERIFY(QFile::setPermissions(probe.path(), QFile::ReadOwner | QFile::ExeOwner));
        QFile file(probe.filePath(QStringLiteral("x")));
        QVERIFY2(!file.open(QIODevice::WriteOnly),
                 "this test needs a user that file permissions apply to (not root)");
        QFile::setPermissions(probe.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void location_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("iniBeside");
        QTest::addColumn<bool>("beside");
        // The settings stay beside the program when its folder is writable or a settings file is
        // already there; only a read-only folder without one sends them to the user's
        // configuration folder.
        QTest::newRow("writable folder") << true << false << true;
        QTest::newRow("writable folder, settings file there") << true << true << true;
        QTest::newRow("read-only folder, settings file there (portable copy)") << false << true << true;
        QTest::newRow("read-only folder, no settings file") << false << false << false;
    }

    void location()
    {
        QFETCH(bool, writable);
        QFETCH(bool, iniBeside);
        QFETCH(bool, beside);
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("bin/dxcc-credits"));
        const QString portable = dir.filePath(QStringLiteral("bin/dxcc-credits.ini"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("bin")));
        // An empty settings file is enough; the file closes at the end of the block.
        if (iniBeside) {
            QFile ini(portable);
            QVERIFY(ini.open(QIODevice::WriteOnly));
        }
        if (!writable)
            QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("bin")),
                                          QFile::ReadOwner | QFile::ExeOwner));
        const QString config =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/dxcc-credits/dxcc-credits.ini");
        // The portable path is the program path plus .ini whatever the folder's state; only the
        // chosen path depends on it.
        QCOMPARE(PortableSettingsFilePath(program), portable);
        QCOMPARE(SettingsFilePathFor(program), beside ? portable : config);
        // The default credit file goes with the settings: beside the program, or among the
        // user's documents.
        QCOMPARE(DefaultCreditFilePath(program),
                 beside ? dir.filePath(QStringLiteral("bin/dxcc-credits.adi"))
                        : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                              QStringLiteral("/dxcc-credits.adi"));
        // Gives bin its write permission back, so the temporary directory can delete it.
        QFile::setPermissions(dir.filePath(QStringLiteral("bin")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QTEST_GUILESS_MAIN(TestSettingsLocation)
#include "tst_settingslocation.moc"
