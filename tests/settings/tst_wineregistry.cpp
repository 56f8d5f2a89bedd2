/*
 * Tests WineRegistryKey, which reads values and maps drive paths from a Wine prefix's files rather
 * than through Windows. One temporary directory serves as WINEPREFIX for every test. initTestCase
 * builds a drive_c tree and a dosdevices/c: link into it, and UseRegistry swaps in a fixture
 * user.reg, or none, before each test. The tests cover text values with escapes, value names in
 * any case, non-text values that throw, keys that cannot be opened, values of other keys kept
 * apart, and DOS paths mapped through dosdevices links.
 */
#include "settings/WineRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

namespace {
// Written with a leading backslash; other tests open keys without one, and one in lower case.
const QString DxKeeperKey =
    QStringLiteral("\\Software\\VB and VBA Program Settings\\DXKeeper\\Configuration");
}

class TestWineRegistry : public QObject
{
    Q_OBJECT

    QTemporaryDir prefix;

    // Points WINEPREFIX at the shared prefix and replaces its user.reg. The old file is removed
    // first because QFile::copy does not overwrite, and an empty fixture name leaves the prefix
    // with no user.reg at all.
    void UseRegistry(const QString& fixture)
    {
        qputenv("WINEPREFIX", prefix.path().toUtf8());
        QFile::remove(prefix.filePath(QStringLiteral("user.reg")));
        if (!fixture.isEmpty())
            QVERIFY(QFile::copy(QStringLiteral(DXCC_TEST_DATA "/settings/") + fixture,
                                prefix.filePath(QStringLiteral("user.reg"))));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(prefix.isValid());
        QDir(prefix.path()).mkpath(QStringLiteral("drive_c/DXLab/DXKeeper/Databases"));
        QDir(prefix.path()).mkpath(QStringLiteral("dosdevices"));
        // The link target ../drive_c is relative to dosdevices, so it resolves inside the prefix
        // wherever the temporary directory lies.
        QVERIFY(QFile::link(QStringLiteral("../drive_c"), prefix.filePath(QStringLiteral("dosdevices/c:"))));
    }

    void values_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain text") << "LotWUser" << "N0CALL";
        QTest::newRow("name case ignored") << "lotwuser" << "N0CALL";
        // The fixture stores the quote and the backslash escaped; the reader must undo each
        // escape.
        QTest::newRow("escaped quote and backslash") << "LotWPassword" << "pa\"ss\\word";
        QTest::newRow("expandable text taken literally") << "Expand" << "%USERPROFILE%\\x";
        QTest::newRow("escaped path") << "LogPathname" << "C:\\DXLab\\DXKeeper\\Databases\\N0CALL.mdb";
        // The fixture writes these accented letters as hex escapes, and they must come back as the
        // characters.
        QTest::newRow("hex escapes") << "Accent" << QString::fromUtf8("\xc3\xa9t\xc3\xa9");
        QTest::newRow("absent value reads empty") << "Nothing" << "";
        // A line the reader cannot parse is skipped rather than failing the whole key, so its name
        // reads empty.
        QTest::newRow("malformed line skipped") << "Unclosed" << "";
    }

    void values()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // Each row reloads the fixture, since an earlier test may have left another user.reg or
        // none.
        UseRegistry(QStringLiteral("dxkeeper.reg"));
        const auto key = WineRegistryKey::Open(DxKeeperKey);
        QVERIFY(key.has_value());
        QCOMPARE(key->ReadString(name), expected);
    }

    void nonTextValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("dword") << "Number";
        // The value's hex data spans two lines in the fixture; it must still be taken as one
        // non-text value and rejected.
        QTest::newRow("hex over two lines") << "Raw";
        QTest::newRow("multi-string") << "List";
    }

    void nonTextValues()
    {
        QFETCH(QString, name);
        UseRegistry(QStringLiteral("dxkeeper.reg"));
        const auto key = WineRegistryKey::Open(DxKeeperKey);
        QVERIFY(key.has_value());
        try {
            key->ReadString(name);
            QFAIL("no error");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Invalid data type for '%1'").arg(name));
        }
    }

    void absent_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("keyPath");
        // Three ways that Open must report no key: no file, a file without the key, and a file it
        // cannot parse.
        QTest::newRow("no user.reg") << "" << DxKeeperKey;
        QTest::newRow("key not in file") << "dxkeeper.reg" << "Software\\Missing";
        QTest::newRow("garbage file") << "garbage.reg" << DxKeeperKey;
    }

    void absent()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, keyPath);
        UseRegistry(fixture);
        QVERIFY(!WineRegistryKey::Open(keyPath).has_value());
    }

    void otherKeysNotMixedIn()
    {
        UseRegistry(QStringLiteral("dxkeeper.reg"));
        // The same value name in other keys must give that key's own text, and a lower-case path
        // must still find its key.
        QCOMPARE(WineRegistryKey::Open(QStringLiteral("Software\\Other"))->ReadString(QStringLiteral("LotWUser")),
                 QStringLiteral("WRONG"));
        QCOMPARE(WineRegistryKey::Open(QStringLiteral("software\\later"))->ReadString(QStringLiteral("LotWUser")),
                 QStringLiteral("LATER"));
    }

    void driveMapping_data()
    {
        QTest::addColumn<QString>("windowsPath");
        QTest::addColumn<QString>("expected"); // relative to the prefix, or as it stands
        QTest::newRow("drive with a link") << "C:\\DXLab\\DXKeeper\\Databases\\N0CALL.mdb"
                                           << "@/drive_c/DXLab/DXKeeper/Databases/N0CALL.mdb";
        QTest::newRow("lower-case drive letter") << "c:\\DXLab\\x.mdb" << "@/drive_c/DXLab/x.mdb";
        // Z: has no link in this prefix, so the path comes back unchanged, as do a UNC path and
        // the empty string.
        QTest::newRow("drive without a link") << "Z:\\nowhere\\log.mdb" << "Z:\\nowhere\\log.mdb";
        QTest::newRow("not a drive path") << "\\\\server\\share\\log.mdb" << "\\\\server\\share\\log.mdb";
        QTest::newRow("empty") << "" << "";
    }

    void driveMapping()
    {
        QFETCH(QString, windowsPath);
        QFETCH(QString, expected);
        // Removes user.reg; mapping depends only on the dosdevices links.
        UseRegistry({});
        // "@" becomes the prefix's canonical path, so the expected value matches even when the
        // temporary directory's path passes through a link.
        expected.replace(QStringLiteral("@"), QDir(prefix.path()).canonicalPath());
        QCOMPARE(WineRegistryKey::MapDosPath(windowsPath), expected);
    }
};

QTEST_GUILESS_MAIN(TestWineRegistry)
#include "tst_wineregistry.moc"
