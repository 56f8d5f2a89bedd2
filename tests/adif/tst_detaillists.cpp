/*
 * Tests two list types. QsoDetailList keeps "label=value" entries in the order labels first
 * appear, matches labels ignoring ASCII case, replaces a value in place and drops an entry when
 * given an empty value. CreditLinkList keeps links sorted ignoring case, stores each link only
 * once, and Add returns the link's position. Each data-driven slot runs once per row of its *_data
 * table. The Entries helpers turn either list into a QByteArrayList so that QCOMPARE can check
 * whole lists.
 */
#include "adif/CreditLinkList.h"
#include "adif/QsoDetailList.h"

#include <QTest>

namespace {

// Copies each entry through Count and At, so a failing QCOMPARE prints both complete lists.
QByteArrayList Entries(const QsoDetailList& list)
{
    QByteArrayList result;
    for (int i = 0; i < list.Count(); ++i)
        result.append(list.At(i));
    return result;
}

// Overload of the helper above, so every test body calls Entries the same way for either list
// type.
QByteArrayList Entries(const CreditLinkList& list)
{
    QByteArrayList result;
    for (int i = 0; i < list.Count(); ++i)
        result.append(list.At(i));
    return result;
}

} // namespace

class TestDetailLists : public QObject
{
    Q_OBJECT

private slots:
    void detailSetValue_data();
    void detailSetValue();
    void detailValue_data();
    void detailValue();
    void detailClear();
    void linkAdd_data();
    void linkAdd();
    void linkClear();
};

// Each step is "label=value"; the list after all steps is compared.
void TestDetailLists::detailSetValue_data()
{
    QTest::addColumn<QByteArrayList>("steps");
    QTest::addColumn<QByteArrayList>("entries");

    QTest::newRow("appends in order of first appearance")
        << QByteArrayList{"Worked=N0CALL", "Band=20M", "Mode=SSB (PHONE)"}
        << QByteArrayList{"Worked=N0CALL", "Band=20M", "Mode=SSB (PHONE)"};
    // The third step matches "Worked" ignoring case, so the entry stays at position 0 but takes
    // the new spelling "WORKED".
    QTest::newRow("replaces in place, label spelled as now given")
        << QByteArrayList{"Worked=N0CALL", "Band=20M", "WORKED=K1ABC"}
        << QByteArrayList{"WORKED=K1ABC", "Band=20M"};
    // "band=" matches "Band" ignoring case and removes it; the entries after it move up and keep
    // their order.
    QTest::newRow("empty value removes the entry")
        << QByteArrayList{"Worked=N0CALL", "Band=20M", "Mode=CW (CW)", "band="}
        << QByteArrayList{"Worked=N0CALL", "Mode=CW (CW)"};
    QTest::newRow("empty value of an absent label changes nothing")
        << QByteArrayList{"Worked=N0CALL", "QSL="} << QByteArrayList{"Worked=N0CALL"};
    // "a=" removes "A", so the later "A=3" is appended after "B=2" instead of taking its old
    // place.
    QTest::newRow("removed label comes back at the end")
        << QByteArrayList{"A=1", "B=2", "a=", "A=3"} << QByteArrayList{"B=2", "A=3"};
    // A single space is not an empty value, so the entry is stored.
    QTest::newRow("blank value is a value") << QByteArrayList{"QSL= "} << QByteArrayList{"QSL= "};
    // The two labels differ only in bytes above 127, which are not folded, so the second label
    // adds an entry instead of replacing the first.
    QTest::newRow("case folding is ASCII only") << QByteArrayList{"\xc9t\xe9=1", "\xe9t\xe9=2"}
                                                << QByteArrayList{"\xc9t\xe9=1", "\xe9t\xe9=2"};
}

void TestDetailLists::detailSetValue()
{
    QFETCH(QByteArrayList, steps);
    QFETCH(QByteArrayList, entries);
    QsoDetailList list;
    for (const QByteArray& step : steps) {
        // Splits at the first '=', so the value keeps any later '='. For example, "QSL= " gives
        // the label "QSL" and the value " ".
        const qsizetype equals = step.indexOf('=');
        list.SetValue(step.left(equals), step.mid(equals + 1));
    }
    QCOMPARE(Entries(list), entries);
}

void TestDetailLists::detailValue_data()
{
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QByteArray>("value");

    QTest::newRow("exact") << QByteArray("Worked") << QByteArray("N0CALL");
    QTest::newRow("other case") << QByteArray("wORKED") << QByteArray("N0CALL");
    // A lookup that finds nothing returns an empty array.
    QTest::newRow("absent") << QByteArray("Band") << QByteArray();
    // A lookup compares whole labels, so a prefix does not match.
    QTest::newRow("prefix of a label") << QByteArray("Work") << QByteArray();
    QTest::newRow("value holding '='") << QByteArray("Note") << QByteArray("a=b");
    // The entry set with label "x=y" and value "z" reads as "x=y=z". A lookup splits stored
    // entries at the first '=', so "x" finds it with the value "y=z".
    QTest::newRow("label holding '=' is found by its first part")
        << QByteArray("x") << QByteArray("y=z");
    QTest::newRow("label with blanks is not trimmed")
        << QByteArray("Date ") << QByteArray("2004-05-06");
    // An empty label matches no entry, so the result is empty.
    QTest::newRow("blank label does not match") << QByteArray() << QByteArray();
}

void TestDetailLists::detailValue()
{
    QFETCH(QByteArray, label);
    QFETCH(QByteArray, value);
    QsoDetailList list;
    // All rows share these four entries.
    list.SetValue("Worked", "N0CALL");
    list.SetValue("Note", "a=b");
    list.SetValue("x=y", "z");
    list.SetValue("Date ", "2004-05-06");
    QCOMPARE(list.Value(label), value);
}

void TestDetailLists::detailClear()
{
    QsoDetailList list;
    list.SetValue("Worked", "N0CALL");
    list.SetValue("Band", "20M");
    list.Clear();
    QCOMPARE(list.Count(), 0);
    // After Clear, a label that was present is no longer found.
    QCOMPARE(list.Value("Worked"), QByteArray());
}

// Links are added one after another; the returned positions and the final list are compared.
void TestDetailLists::linkAdd_data()
{
    QTest::addColumn<QByteArrayList>("added");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QByteArrayList>("entries");

    // "qso?id=3" goes to 0. "qso?id=1" sorts before it, so it also goes to 0. "qso?id=2" falls
    // between the two and goes to 1.
    QTest::newRow("sorted on insert")
        << QByteArrayList{"qso?id=3", "qso?id=1", "qso?id=2"} << QList<int>{0, 0, 1}
        << QByteArrayList{"qso?id=1", "qso?id=2", "qso?id=3"};
    // "QSO?id=7" and "qso?id=7" equal "qso?ID=7" ignoring case. Each returns 1, the position of
    // the stored spelling, and leaves the list unchanged.
    QTest::newRow("equal ignoring case is kept once, first spelling stays")
        << QByteArrayList{"qso?ID=7", "a", "QSO?id=7", "qso?id=7"} << QList<int>{0, 0, 1, 1}
        << QByteArrayList{"a", "qso?ID=7"};
    // "b" goes to 0, "A" to 0 and "C" to 2. "a" duplicates "A" and returns its position, 0.
    QTest::newRow("case is ignored in the order")
        << QByteArrayList{"b", "A", "C", "a"} << QList<int>{0, 0, 2, 0}
        << QByteArrayList{"A", "b", "C"};
    // Letters compare as lower case, so "[" and "_", which ASCII puts between the upper- and
    // the lower-case letters, sort before every letter.
    QTest::newRow("punctuation between the cases")
        << QByteArrayList{"Z", "_", "[", "a"} << QList<int>{0, 0, 0, 2}
        << QByteArrayList{"[", "_", "a", "Z"};
    // "a" is a prefix of "ab", so it sorts first at 0. "AB" duplicates "ab" and returns 1.
    QTest::newRow("prefix sorts first")
        << QByteArrayList{"ab", "a", "AB"} << QList<int>{0, 0, 1} << QByteArrayList{"a", "ab"};
    // The bytes above 127 sort after "z". They compare by plain byte value, so the lower byte
    // takes position 1 ahead of the higher one.
    QTest::newRow("bytes above 127 after ASCII, not folded")
        << QByteArrayList{"\xe9", "z", "\xc9"} << QList<int>{0, 0, 1}
        << QByteArrayList{"z", "\xc9", "\xe9"};
}

void TestDetailLists::linkAdd()
{
    QFETCH(QByteArrayList, added);
    QFETCH(QList<int>, positions);
    QFETCH(QByteArrayList, entries);
    CreditLinkList list;
    QList<int> returned;
    // Add returns a position both when it inserts a link and when the link was already there.
    for (const QByteArray& link : added)
        returned.append(list.Add(link));
    QCOMPARE(returned, positions);
    QCOMPARE(Entries(list), entries);
}

void TestDetailLists::linkClear()
{
    CreditLinkList list;
    list.Add("b");
    list.Add("a");
    list.Clear();
    QCOMPARE(list.Count(), 0);
    // After Clear, the first new link goes to position 0, so no old entries remain.
    QCOMPARE(list.Add("c"), 0);
}

QTEST_APPLESS_MAIN(TestDetailLists)
#include "tst_detaillists.moc"
