/*
 * Tests SecretStore, which keeps a password for each settings file path: a fresh path reads
 * NotFound, Write returns true, and Read then reports Found and fills its string. Every store is
 * built on a path in a new temporary directory, so no entry from an earlier case is seen.
 */
#include "settings/SecretStore.h"

#include <QTemporaryDir>
#include <QtTest>

// Runs against a private Secret Service (see tests/isolated-run).
class TestSecretStore : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "made-up-secret";
        QTest::newRow("non-ASCII and blanks") << QString::fromUtf8(" p\xc3\xa4ss w0rd ");
        // An empty password must come back as Found with an empty string, not as NotFound.
        QTest::newRow("empty") << "";
    }

    void roundTrip()
    {
        QFETCH(QString, password);
        QTemporaryDir dir;
        const SecretStore store(dir.filePath(QStringLiteral("a.ini")));
        QString read;
        QCOMPARE(store.Read(read), SecretStore::Status::NotFound);
        QVERIFY(store.Write(password));
        QCOMPARE(store.Read(read), SecretStore::Status::Found);
        QCOMPARE(read, password);
    }

    void entriesKeyedBySettingsPath()
    {
        QTemporaryDir dir;
        // Both paths end in a.ini and differ only in their folder; the second Write must not
        // replace the first entry.
        const SecretStore first(dir.filePath(QStringLiteral("one/a.ini")));
        const SecretStore second(dir.filePath(QStringLiteral("two/a.ini")));
        QVERIFY(first.Write(QStringLiteral("first")));
        QVERIFY(second.Write(QStringLiteral("second")));
        QString read;
        QCOMPARE(first.Read(read), SecretStore::Status::Found);
        QCOMPARE(read, QStringLiteral("first"));
        QCOMPARE(second.Read(read), SecretStore::Status::Found);
        QCOMPARE(read, QStringLiteral("second"));
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
