// What a download tells of the credit file it replaces: the credits that are new, those that
// went missing, and how each is named.
#include "download/CreditChanges.h"

#include <QtTest>

namespace {

// Builds one ADIF record: each field is "<NAME:length>value", TIME_ON is fixed, and lotw chooses
// LOTW_QSL_RCVD or QSL_RCVD as the confirmation, which Describe names "LoTW" or "card".
QByteArray Record(const QByteArray& call, const QByteArray& date, const QByteArray& band,
                  const QByteArray& mode, const QByteArray& dxcc, bool lotw = true)
{
    const auto field = [](const QByteArray& name, const QByteArray& value) {
        // The length is the value's size in bytes, e.g. "<CALL:4>W1AW".
        return "<" + name + ":" + QByteArray::number(value.size()) + ">" + value;
    };
    return field("CALL", call) + field("QSO_DATE", date) + field("TIME_ON", "123456") +
           field("BAND", band) + field("MODE", mode) + field("DXCC", dxcc) +
           field(lotw ? "LOTW_QSL_RCVD" : "QSL_RCVD", "V") + field("CREDIT_GRANTED", "DXCC") +
           "<EOR>";
}

// count made-up credits W<n>AA, one a day from 2020-01-01.
QByteArrayList Many(int first, int count)
{
    QByteArrayList records;
    // Credit i has call W<i>AA on 2020-01-01 plus i days, so Many(3, 50) starts with W3AA on
    // 2020-01-04 and each record differs from the others.
    for (int i = first; i < first + count; ++i)
        records << Record("W" + QByteArray::number(i) + "AA",
                          QDate(2020, 1, 1).addDays(i).toString("yyyyMMdd").toLatin1(), "20M", "CW",
                          "291");
    return records;
}

QByteArrayList Named(const QByteArrayList& records)
{
    QByteArrayList lines;
    // The four-space indent matches the lines LogLines gives under a heading.
    for (const QByteArray& record : records)
        lines << "    " + CreditChanges::Describe(record);
    return lines;
}

} // namespace

class TestCreditChanges : public QObject
{
    Q_OBJECT

    const QByteArray w1aw = Record("W1AW", "20040506", "20M", "CW", "291");
    const QByteArray g4xyz = Record("G4XYZ", "20221231", "17M", "FT8", "223");
    const QByteArray sp9xyz = Record("SP9XYZ", "20200202", "80M", "SSB", "269", false);
    const QByteArray ja1abc = Record("JA1ABC", "20191111", "15M", "CW", "339");

private slots:
    // Records are compared whole, not by call or date. The line saying no credit is new always
    // comes first, even when only missing credits follow.
    void logLines_data()
    {
        QTest::addColumn<QByteArrayList>("older"); // records, after the header
        QTest::addColumn<QByteArrayList>("newer");
        QTest::addColumn<QByteArrayList>("lines");

        const QByteArray none = "No credit is new since the last download.";
        QTest::newRow("nothing new, in another order")
            << QByteArrayList{w1aw, g4xyz, sp9xyz} << QByteArrayList{sp9xyz, w1aw, g4xyz}
            << QByteArrayList{none};
        // One credit takes the singular wording "1 credit is"; two or more take "credits are".
        QTest::newRow("one new") << QByteArrayList{w1aw} << QByteArrayList{w1aw, g4xyz}
                                 << QByteArrayList{"1 credit is new since the last download:",
                                                   "    G4XYZ 2022-12-31 17M FT8 DXCC 223 LoTW"};
        QTest::newRow("some new, in the order of the new file")
            << QByteArrayList{g4xyz} << QByteArrayList{sp9xyz, g4xyz, w1aw}
            << QByteArrayList{"2 credits are new since the last download:",
                              "    SP9XYZ 2020-02-02 80M SSB DXCC 269 card",
                              "    W1AW 2004-05-06 20M CW DXCC 291 LoTW"};
        QTest::newRow("one missing") << QByteArrayList{w1aw, g4xyz} << QByteArrayList{g4xyz}
                                     << QByteArrayList{none,
                                                       "1 credit of the last download is not in "
                                                       "this one:",
                                                       "    W1AW 2004-05-06 20M CW DXCC 291 LoTW"};
        QTest::newRow("new and missing, each in the order of its file")
            << QByteArrayList{ja1abc, w1aw, sp9xyz} << QByteArrayList{g4xyz, w1aw}
            << QByteArrayList{"1 credit is new since the last download:",
                              "    G4XYZ 2022-12-31 17M FT8 DXCC 223 LoTW",
                              "2 credits of the last download are not in this one:",
                              "    JA1ABC 2019-11-11 15M CW DXCC 339 LoTW",
                              "    SP9XYZ 2020-02-02 80M SSB DXCC 269 card"};
        // A credit whose record changed (here its confirmation) is new, and its older record
        // is missing.
        QTest::newRow("a changed record")
            << QByteArrayList{Record("W1AW", "20040506", "20M", "CW", "291", false)}
            << QByteArrayList{w1aw}
            << QByteArrayList{"1 credit is new since the last download:",
                              "    W1AW 2004-05-06 20M CW DXCC 291 LoTW",
                              "1 credit of the last download is not in this one:",
                              "    W1AW 2004-05-06 20M CW DXCC 291 card"};
        // Empty entries are not credits, and a record met twice counts once on either side.
        QTest::newRow("blank lines and repeats count once")
            << QByteArrayList{w1aw, "", w1aw} << QByteArrayList{w1aw, g4xyz, "", g4xyz}
            << QByteArrayList{"1 credit is new since the last download:",
                              "    G4XYZ 2022-12-31 17M FT8 DXCC 223 LoTW"};
        QTest::newRow("every credit new")
            << QByteArrayList{} << QByteArrayList{w1aw, g4xyz}
            << QByteArrayList{"2 credits are new since the last "
                              "download:",
                              "    W1AW 2004-05-06 20M CW DXCC 291 LoTW",
                              "    G4XYZ 2022-12-31 17M FT8 DXCC 223 "
                              "LoTW"};

        // Up to fifty credits are all named.
        QTest::newRow("fifty new, all shown")
            << QByteArrayList{} << Many(0, 50)
            << QByteArrayList{"50 credits are new since the last download:"} + Named(Many(0, 50));
        // Many(0, 56) against Many(0, 3) gives 53 new credits, W3AA to W55AA: the first fifty,
        // W3AA to W52AA, are named and the other three are counted.
        QTest::newRow("more than fifty new")
            << Many(0, 3) << Many(0, 56)
            << QByteArrayList{"53 credits are new since the last download:"} + Named(Many(3, 50)) +
                   QByteArrayList{"    ... and 3 more"};
        // The 60 old credits W0AA to W59AA against only W59AA leave 59 missing: W0AA to W49AA are
        // named and nine are counted.
        QTest::newRow("more than fifty missing")
            << Many(0, 60) << Many(59, 1)
            << QByteArrayList{none, "59 credits of the last download are not in this one:"} +
                   Named(Many(0, 50)) + QByteArrayList{"    ... and 9 more"};
    }

    void logLines()
    {
        QFETCH(QByteArrayList, older);
        QFETCH(QByteArrayList, newer);
        QFETCH(QByteArrayList, lines);
        // The headers are not credits, whatever they hold.
        const CreditChanges changes = CreditChanges::Between(QByteArrayList{"previous"} + older,
                                                             QByteArrayList{"<EOH>"} + newer);
        // LogLines gives the lines without a trailing empty line.
        QCOMPARE(changes.LogLines(), lines);
    }

    // Describe names a record by call, date as yyyy-mm-dd, band, mode, then the DXCC part and the
    // confirmation; fields left out are skipped together with their spaces.
    void describe_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("named");
        QTest::newRow("LoTW") << w1aw << QByteArray("W1AW 2004-05-06 20M CW DXCC 291 LoTW");
        QTest::newRow("card, no time")
            << QByteArray("<CALL:6>SP9XYZ<QSO_DATE:8>20200202<BAND:3>80M<MODE:3>SSB<DXCC:3>269"
                          "<QSL_RCVD:1>V<CREDIT_GRANTED:4>DXCC<EOR>")
            << QByteArray("SP9XYZ 2020-02-02 80M SSB DXCC 269 card");
        QTest::newRow("fields left out")
            << QByteArray("<CALL:4>W1AW<QSO_DATE:8>20040506<BAND:3>20M<QSL_RCVD:1>V<EOR>")
            << QByteArray("W1AW 2004-05-06 20M card");
        // Only the length delimits a value.
        QTest::newRow("a value with < and >")
            << QByteArray("<CALL:6>W<1>AW<QSO_DATE:8>20040506<EOR>")
            << QByteArray("W<1>AW 2004-05-06");
        // Field names are matched without regard to case.
        QTest::newRow("lower-case names")
            << QByteArray("<call:4>W1AW<band:3>20M<eor>") << QByteArray("W1AW 20M");
        // A field whose length runs past the end is dropped while the fields after it are still
        // read, so only "20M" remains.
        QTest::newRow("a length past the end")
            << QByteArray("<CALL:40>W1AW<BAND:3>20M") << QByteArray("20M");
        // Text with no fields is given back as it is.
        QTest::newRow("no record")
            << QByteArray("previous credits") << QByteArray("previous credits");
        // Each control character becomes a space and the text is cut to 80 bytes: the 107 bytes in
        // give "a b [2J" and 73 x's.
        QTest::newRow("no record, long and with control characters")
            << QByteArray("a\tb\x1b[2J") + QByteArray(100, 'x')
            << QByteArray("a b [2J") + QByteArray(73, 'x');
        // The literal is split so that "\x1b" ends before "AW", as C++ would otherwise read the A
        // as one more hex digit; the value's five bytes are W, 1, the escape character, A and W.
        QTest::newRow("control characters in a value") << QByteArray("<CALL:5>W1\x1b"
                                                                     "AW<BAND:3>20M")
                                                       << QByteArray("W1 AW 20M");
    }

    void describe()
    {
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, named);
        QCOMPARE(CreditChanges::Describe(record), named);
    }
};

// As in the other tests, there is no GUI, and the moc include follows from Q_OBJECT in this file.
QTEST_GUILESS_MAIN(TestCreditChanges)
#include "tst_creditchanges.moc"
