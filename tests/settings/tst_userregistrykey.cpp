/*
 * Tests UserRegistryKey against the real Windows registry, which in this build may be Wine's.
 * initTestCase writes values of several types with reg.exe once, and each data-driven test then
 * opens the same key and reads one value by name. Text values come back as stored, with
 * environment references left unexpanded, and absent names read empty. Other types throw a
 * runtime_error that names the value. A last test checks that opening a missing key reports no
 * value and does not create the key.
 */
#include "settings/UserRegistryKey.h"

#include <QProcess>
#include <QtTest>

#include <stdexcept>

namespace {

// The key under HKCU that initTestCase fills and every test opens; reg.exe is given it with
// "HKCU\" in front.
const QString KeyPath =
    QStringLiteral("Software\\VB and VBA Program Settings\\DXKeeper\\Configuration");

// Writes a value with Windows's own reg.exe, not through the code under test.
bool RegAdd(const QString& keyPath, const QString& name, const QString& type, const QString& data)
{
    QProcess reg;
    // "/f" overwrites an existing value without asking, so a rerun against a registry that already
    // holds these values still succeeds.
    reg.start(QStringLiteral("reg.exe"),
              {QStringLiteral("add"), QStringLiteral("HKCU\\") + keyPath, QStringLiteral("/v"),
               name, QStringLiteral("/t"), type, QStringLiteral("/d"), data, QStringLiteral("/f")});
    // Success needs all three: finished within 60 seconds, not crashed, and exit code 0. A timeout
    // or a crash reads as failure.
    return reg.waitForFinished(60000) && reg.exitStatus() == QProcess::NormalExit &&
           reg.exitCode() == 0;
}

bool KeyExists(const QString& keyPath)
{
    QProcess reg;
    reg.start(QStringLiteral("reg.exe"), {QStringLiteral("query"), QStringLiteral("HKCU\\") + keyPath});
    // A nonzero exit code or a timeout makes this return false, so the key reads as absent.
    return reg.waitForFinished(60000) && reg.exitCode() == 0;
}

} // namespace

// DXKeeper's defaults from the real registry of Windows (here Wine's).
class TestUserRegistryKey : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(RegAdd(KeyPath, QStringLiteral("LotWUser"), QStringLiteral("REG_SZ"),
                       QStringLiteral("K1ABC")));
        QVERIFY(RegAdd(KeyPath, QStringLiteral("LogPathname"), QStringLiteral("REG_SZ"),
                       QStringLiteral("C:\\DXLab\\DXKeeper\\Databases\\K1ABC.mdb")));
        // Stored as plain REG_SZ, so a reader must return the percent reference untouched.
        QVERIFY(RegAdd(KeyPath, QStringLiteral("Unexpanded"), QStringLiteral("REG_SZ"),
                       QStringLiteral("%USERPROFILE%\\log.mdb")));
        QVERIFY(RegAdd(KeyPath, QStringLiteral("NonAscii"), QStringLiteral("REG_SZ"),
                       QString::fromUtf8("Jos\xc3\xa9 \xe2\x82\xac")));
        // An empty QString passes an empty /d argument, giving a REG_SZ value that exists but
        // holds no text.
        QVERIFY(RegAdd(KeyPath, QStringLiteral("Empty"), QStringLiteral("REG_SZ"), QString()));
        QVERIFY(RegAdd(KeyPath, QStringLiteral("Expandable"), QStringLiteral("REG_EXPAND_SZ"),
                       QStringLiteral("%TEMP%\\x.mdb")));
        QVERIFY(RegAdd(KeyPath, QStringLiteral("Number"), QStringLiteral("REG_DWORD"),
                       QStringLiteral("7")));
        QVERIFY(RegAdd(KeyPath, QStringLiteral("Bytes"), QStringLiteral("REG_BINARY"),
                       QStringLiteral("0102")));
        // reg.exe takes "\0" in the data as the separator between the strings of a REG_MULTI_SZ,
        // so this stores the strings a and b.
        QVERIFY(RegAdd(KeyPath, QStringLiteral("List"), QStringLiteral("REG_MULTI_SZ"),
                       QStringLiteral("a\\0b")));
    }

    void textValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << "LotWUser" << "K1ABC";
        // Value names are matched without regard to case, so the lower-case name finds LotWUser.
        QTest::newRow("name in other case") << "lotwuser" << "K1ABC";
        QTest::newRow("path") << "LogPathname" << "C:\\DXLab\\DXKeeper\\Databases\\K1ABC.mdb";
        QTest::newRow("not expanded") << "Unexpanded" << "%USERPROFILE%\\log.mdb";
        QTest::newRow("non-ASCII") << "NonAscii" << QString::fromUtf8("Jos\xc3\xa9 \xe2\x82\xac");
        QTest::newRow("empty") << "Empty" << "";
        // Even a REG_EXPAND_SZ comes back with its %TEMP% reference as written.
        QTest::newRow("expandable, not expanded") << "Expandable" << "%TEMP%\\x.mdb";
        // A name never written reads as an empty string, not as an error, just as the existing
        // "Empty" value does.
        QTest::newRow("absent") << "LotWPassword" << "";
    }

    void textValues()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const auto key = UserRegistryKey::Open(KeyPath);
        QVERIFY(key.has_value());
        QCOMPARE(key->ReadString(name), expected);
        // The path is used as Windows names it.
        QCOMPARE(UserRegistryKey::LocalPath(expected), expected);
    }

    void otherTypesFail_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("REG_DWORD") << "Number";
        QTest::newRow("REG_BINARY") << "Bytes";
        QTest::newRow("REG_MULTI_SZ") << "List";
    }

    void otherTypesFail()
    {
        QFETCH(QString, name);
        const auto key = UserRegistryKey::Open(KeyPath);
        QVERIFY(key.has_value());
        // ReadString must throw; reaching QFAIL means it returned instead. The message must name
        // the value as it was asked for.
        try {
            key->ReadString(name);
            QFAIL("no error");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Invalid data type for '%1'").arg(name));
        }
    }

    void missingKeyIsNotCreated()
    {
        const QString missing = QStringLiteral("Software\\VB and VBA Program Settings\\NoSuchProgram");
        // Both sides are checked: Open reports no key, and reg.exe confirms none was created,
        // while KeyPath still answers so reg.exe query itself is known to work.
        QVERIFY(!UserRegistryKey::Open(missing).has_value());
        QVERIFY(!KeyExists(missing));
        QVERIFY(KeyExists(KeyPath));
    }
};

QTEST_GUILESS_MAIN(TestUserRegistryKey)
#include "tst_userregistrykey.moc"
