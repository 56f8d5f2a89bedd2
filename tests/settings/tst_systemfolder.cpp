// An installed program (one inside a system folder) keeps its settings in the user's
// configuration folder whoever runs it, and a settings file beside it is only the start state
// of a user who has none yet; every other copy keeps them beside itself where it can. A folder
// of the test plays the system folder, so the test runs for any user, root and Wine's included.
#include "settings/SettingsLocation.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestSystemFolder : public QObject
{
    Q_OBJECT

    static QString UserSettings()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/dxcc-credits/dxcc-credits.ini");
    }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static bool Write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

private slots:
    void init() { QFile::remove(UserSettings()); }

    // The system's own folders, and names that only begin like one of them.
    void insideSystemFolder_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("inside");
        const QStringList folders = SystemProgramFolders();
        QVERIFY(!folders.isEmpty());
        for (const QString& folder : folders) {
            QTest::addRow("%s/bin/...", qPrintable(folder))
                << folder + QStringLiteral("/bin/dxcc-credits") << true;
            QTest::addRow("%s/DXCC Credits/...", qPrintable(folder))
                << QDir::toNativeSeparators(folder + QStringLiteral("/DXCC Credits/dxcc-credits"))
                << true;
            QTest::addRow("%s in other case", qPrintable(folder))
                << folder.toUpper() + QStringLiteral("/x/dxcc-credits")
                << (FileNameCase() == Qt::CaseInsensitive || folder.toUpper() == folder);
            QTest::addRow("%sx/...", qPrintable(folder))
                << folder + QStringLiteral("x/dxcc-credits") << false;
        }
        QTest::newRow("/usr/local/bin, on Linux")
            << QStringLiteral("/usr/local/bin/dxcc-credits")
            << folders.contains(QStringLiteral("/usr"));
        QTest::newRow("a folder of the user's")
            << QDir::homePath() + QStringLiteral("/dxcc-credits/dxcc-credits") << false;
    }

    void insideSystemFolder()
    {
        QFETCH(QString, program);
        QFETCH(bool, inside);
        QCOMPARE(InsideSystemFolder(program, SystemProgramFolders()), inside);
    }

    void location_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QByteArray>("beside");   // the settings file beside the program
        QTest::addColumn<QByteArray>("userHas");  // the user's settings file before the start
        QTest::addColumn<bool>("usesBeside");
        QTest::addColumn<QByteArray>("userAfter");
        const QByteArray none = "<missing>";
        const QByteArray packaged = "[Settings]\r\nLogbookFile=/logs/club.mdb\r\n";
        const QByteArray own = "[Settings]\r\nCall=N0CALL\r\n";
        QTest::newRow("installed, no settings file") << true << none << none << false << none;
        QTest::newRow("installed, a settings file beside it: the user's start state")
            << true << packaged << none << false << packaged;
        QTest::newRow("installed, the user has settings already")
            << true << packaged << own << false << own;
        QTest::newRow("installed, the user has settings, none beside")
            << true << none << own << false << own;
        QTest::newRow("a copy elsewhere, writable folder") << false << none << none << true << none;
        QTest::newRow("a copy elsewhere with its settings file")
            << false << packaged << own << true << own;
    }

    void location()
    {
        QFETCH(bool, installed);
        QFETCH(QByteArray, beside);
        QFETCH(QByteArray, userHas);
        QFETCH(bool, usesBeside);
        QFETCH(QByteArray, userAfter);
        QTemporaryDir system;
        QTemporaryDir elsewhere;
        const QString folder = (installed ? system.path() : elsewhere.path()) +
                               QStringLiteral("/DXCC Credits");
        QVERIFY(QDir().mkpath(folder));
        const QString program = folder + QStringLiteral("/dxcc-credits");
        const QString portable = folder + QStringLiteral("/dxcc-credits.ini");
        if (beside != "<missing>")
            QVERIFY(Write(portable, beside));
        if (userHas != "<missing>")
            QVERIFY(Write(UserSettings(), userHas));
        const QStringList systemFolders{system.path()};

        const QString used = SettingsFilePathFor(program, systemFolders);
        QCOMPARE(QDir::fromNativeSeparators(used), usesBeside ? portable : UserSettings());
        QCOMPARE(Read(UserSettings()), userAfter);
        QCOMPARE(Read(portable), beside); // never written
        QCOMPARE(QDir::fromNativeSeparators(DefaultCreditFilePath(program, systemFolders)),
                 usesBeside ? folder + QStringLiteral("/dxcc-credits.adi")
                            : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                                  QStringLiteral("/dxcc-credits.adi"));
        if (installed && beside != "<missing>") {
            // Read once: what the system folder's file says later is not taken again.
            QVERIFY(Write(portable, "[Settings]\r\nLogbookFile=/other.mdb\r\n"));
            QCOMPARE(Read(SettingsFilePathFor(program, systemFolders)), userAfter);
        }
    }

    // The copy is the user's own file, writable whatever the original's permissions.
    void startStateOfReadOnlyFile()
    {
        QTemporaryDir system;
        const QString program = system.filePath(QStringLiteral("dxcc-credits"));
        const QString portable = system.filePath(QStringLiteral("dxcc-credits.ini"));
        QVERIFY(Write(portable, "[Settings]\r\nCall=N0CALL\r\n"));
        QVERIFY(QFile::setPermissions(portable, QFile::ReadOwner | QFile::ReadOther));
        const QString used = SettingsFilePathFor(program, {system.path()});
        QVERIFY(QFile::permissions(used).testFlag(QFile::WriteOwner));
        QCOMPARE(Read(used), QByteArray("[Settings]\r\nCall=N0CALL\r\n"));
        QFile::setPermissions(portable, QFile::ReadOwner | QFile::WriteOwner);
    }
};

QTEST_GUILESS_MAIN(TestSystemFolder)
#include "tst_systemfolder.moc"
