// ADIF's list of DXCC entities as the program builds it in, and the reading of its CSV.
#include "adif/DxccEntities.h"

#include <QTest>

// Checks the built-in ADIF entity list, lookups by code, and how the CSV constructor handles bad
// and quoted input.
class TestDxccEntities : public QObject
{
    Q_OBJECT

private slots:
    void builtInList();
    void entities_data();
    void entities();
    void badList();
};

// ADIF 3.1.6 counts 340 current and 62 deleted entities; 0 is no entity.
void TestDxccEntities::builtInList()
{
    const DxccEntities& list = DxccEntities::Adif();
    QCOMPARE(list.All().size(), std::size_t(402));
    QCOMPARE(std::count_if(list.All().begin(), list.All().end(),
                           [](const DxccEntity& e) { return e.Deleted; }),
             62);
    // Code 0 has no entry, so Find returns null.
    QVERIFY(!list.Find(0));
    QVERIFY(!IsDxccEntity(0));
    QVERIFY(IsDxccEntity(1));
    QCOMPARE(DxccEntities::AdifVersion(), QStringLiteral("3.1.6"));
}

void TestDxccEntities::entities_data()
{
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("first") << qint64(1) << QStringLiteral("CANADA") << false;
    QTest::newRow("deleted") << qint64(81) << QStringLiteral("GERMANY") << true;
    QTest::newRow("a comma in quotes")
        << qint64(255) << QStringLiteral("ST. MAARTEN, SABA, ST. EUSTATIUS") << true;
    QTest::newRow("current, comma") << qint64(124) << QStringLiteral("JUAN DE NOVA, EUROPA")
                                    << false;
    QTest::newRow("last") << qint64(522) << QStringLiteral("REPUBLIC OF KOSOVO") << false;
    // 73 lies between used codes but has no entity. Find gives null and NameOf gives an empty
    // string.
    QTest::newRow("a gap in the codes") << qint64(73) << QString() << false;
    // 522 is the highest code, so 523 finds nothing.
    QTest::newRow("past the last") << qint64(523) << QString() << false;
}

void TestDxccEntities::entities()
{
    QFETCH(qint64, code);
    QFETCH(QString, name);
    QFETCH(bool, deleted);
    const DxccEntity* entity = DxccEntities::Adif().Find(code);
    // An entity must be found exactly when the row expects a name.
    QCOMPARE(entity != nullptr, !name.isEmpty());
    QCOMPARE(DxccEntities::Adif().NameOf(code), name);
    if (entity)
        QCOMPARE(entity->Deleted, deleted);
}

void TestDxccEntities::badList()
{
    // A code that is not a number makes the constructor throw.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             DxccEntities("Entity Code,Entity Name,Deleted\nx,NAME,\n"));
    // A row that has a code but no other fields also throws.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             DxccEntities("Entity Code,Entity Name,Deleted\n12\n"));
    // Shows that CRLF line ends are accepted, a comma inside quotes stays in the field, and a
    // doubled quote reads as one quote. "Y" in the Deleted column marks an entity deleted, while
    // an empty field does not.
    const DxccEntities two("Entity Code,Entity Name,Deleted\r\n7,B,Y\r\n3,\"A, \"\"X\"\"\",\r\n");
    QCOMPARE(two.All().size(), std::size_t(2));
    // Code 3 is listed second but comes first, so All() is in code order.
    QCOMPARE(two.All().front().Name, QStringLiteral("A, \"X\""));
    QVERIFY(two.Find(7)->Deleted);
}

QTEST_GUILESS_MAIN(TestDxccEntities)
#include "tst_dxccentities.moc"
