/*
 * Checks how AddCreditRecord turns labelled rows in a QsoDetailList into one ADIF record line, how
 * AdifField formats a single field, and that ParseCreditLine reads the written line back. Labels
 * match in any case. Worked gives CALL, Date/Time or Date give QSO_DATE and TIME_ON, and Band,
 * Mode and DXCC give their fields, while a QSL row picks LOTW_QSL_RCVD over QSL_RCVD. Every record
 * ends with the CREDIT_GRANTED field and <EOR>, even with no rows, and each length counts the
 * bytes of the value as written.
 */
#include "adif/AdifRecord.h"
#include "adif/CreditLineReader.h"
#include "adif/QsoDetailList.h"

#include <QTest>

namespace {

// Six rows with labels in their usual case; ExampleLine is what they produce.
const QByteArrayList ExampleRows{"Worked=N0CALL",    "Date/Time=2004-05-06 12:34:56", "Band=20M",
                                 "Mode=SSB (PHONE)", "DXCC=EXAMPLE ISLAND (123)",     "QSL=Yes"};

// Fields come in this fixed order; TIME_ON is the time with its colons removed.
const QByteArray ExampleLine = "<CALL:6>N0CALL<QSO_DATE:8>20040506<TIME_ON:6>123456<BAND:3>20M"
                               "<MODE:3>SSB<DXCC:3>123<LOTW_QSL_RCVD:1>V"
                               "<CREDIT_GRANTED:4>DXCC<EOR>";

// What is left with no usable rows: the paper-card confirmation, since no QSL row was given, and
// the credit.
const QByteArray Tail = "<QSL_RCVD:1>V<CREDIT_GRANTED:4>DXCC<EOR>";

// Each row "label=value" is set in order, so a later row of the same label replaces it.
QsoDetailList Details(const QByteArrayList& rows)
{
    QsoDetailList details;
    for (const QByteArray& row : rows) {
        const qsizetype equals = row.indexOf('=');
        details.SetValue(row.left(equals), row.mid(equals + 1));
    }
    return details;
}

// AddCreditRecord appends one line; value(0) reads it, or gives empty bytes if nothing was
// appended.
QByteArray RecordOf(const QByteArrayList& rows)
{
    QByteArrayList lines;
    AddCreditRecord(Details(rows), lines);
    return lines.value(0);
}

} // namespace

class TestAdifRecord : public QObject
{
    Q_OBJECT

private slots:
    void adifField_data();
    void adifField();
    void record_data();
    void record();
    void recordIsAppended();
    void recordReadsBack_data();
    void recordReadsBack();
};

void TestAdifRecord::adifField_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("field");

    // An empty value drops the field, while a single blank, two rows below, is written with length
    // 1.
    QTest::newRow("empty value, no field") << QByteArray("CALL") << QByteArray() << QByteArray();
    QTest::newRow("plain") << QByteArray("BAND") << QByteArray("20M") << QByteArray("<BAND:3>20M");
    QTest::newRow("two-digit length")
        << QByteArray("CALL") << QByteArray("ABCDEFGHIJKL") << QByteArray("<CALL:12>ABCDEFGHIJKL");
    QTest::newRow("name unchanged")
        << QByteArray("call") << QByteArray("x") << QByteArray("<call:1>x");
    QTest::newRow("blank value is written")
        << QByteArray("QSL") << QByteArray(" ") << QByteArray("<QSL:1> ");
}

void TestAdifRecord::adifField()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, field);
    QCOMPARE(AdifField(name, value), field);
}

void TestAdifRecord::record_data()
{
    QTest::addColumn<QByteArrayList>("rows");
    QTest::addColumn<QByteArray>("line");

    // Appends at the end, so through Details a later row of an existing label replaces the earlier
    // value.
    const auto withRow = [](QByteArrayList rows, const QByteArray& row) {
        rows.append(row);
        return rows;
    };
    // Drops rows by an exact, case-sensitive label prefix.
    const auto without = [](QByteArrayList rows, const QByteArray& label) {
        rows.removeIf([&](const QByteArray& row) { return row.startsWith(label + '='); });
        return rows;
    };
    const QByteArray start = "<CALL:6>N0CALL<QSO_DATE:8>20040506<TIME_ON:6>123456<BAND:3>20M";

    QTest::newRow("example with time and LoTW") << ExampleRows << ExampleLine;
    // Without Date/Time there is no TIME_ON, and without a QSL row the confirmation becomes
    // QSL_RCVD.
    QTest::newRow("example with date and paper card")
        << withRow(without(without(ExampleRows, "Date/Time"), "QSL"), "Date=2004-05-06")
        << QByteArray("<CALL:6>N0CALL<QSO_DATE:8>20040506<BAND:3>20M<MODE:3>SSB<DXCC:3>123"
                      "<QSL_RCVD:1>V<CREDIT_GRANTED:4>DXCC<EOR>");
    QTest::newRow("no rows") << QByteArrayList() << Tail;
    QTest::newRow("labels in other case")
        << QByteArrayList{"WORKED=N0CALL",    "date/time=2004-05-06 12:34:56", "BAND=20M",
                          "mode=SSB (PHONE)", "dxcc=EXAMPLE ISLAND (123)",     "qsl=Yes"}
        << ExampleLine;
    // A QSL row counts by being there: a blank value picks LOTW_QSL_RCVD just as "Yes" does.
    QTest::newRow("blank QSL row counts")
        << withRow(without(ExampleRows, "QSL"), "QSL= ") << ExampleLine;

    // The date text.
    QTest::newRow("blank Date/Time falls back to Date")
        << QByteArrayList{"Date/Time= \t ", "Date=2004-05-06"}
        << QByteArray("<QSO_DATE:8>20040506" + Tail);
    QTest::newRow("Date/Time without time")
        << QByteArrayList{"Date/Time=2004-05-06"} << QByteArray("<QSO_DATE:8>20040506" + Tail);
    // Date/Time is preferred even when Date comes first.
    QTest::newRow("Date/Time wins over Date")
        << QByteArrayList{"Date=1999-01-01", "Date/Time=2004-05-06"}
        << QByteArray("<QSO_DATE:8>20040506" + Tail);
    // Colons are removed from the time, so 12:34 gives the four bytes 1234.
    QTest::newRow("short time") << QByteArrayList{"Date/Time=2004-05-06 12:34"}
                                << QByteArray("<QSO_DATE:8>20040506<TIME_ON:4>1234" + Tail);
    // Dashes are removed without padding: 2004-5-6 becomes the six bytes 200456.
    QTest::newRow("date without leading zeros")
        << QByteArrayList{"Date/Time=2004-5-6"} << QByteArray("<QSO_DATE:6>200456" + Tail);
    QTest::newRow("control characters trimmed")
        << QByteArrayList{"Date/Time=\r\n\t\x01 2004-05-06 12:34:56\x1f \r\n"}
        << QByteArray("<QSO_DATE:8>20040506<TIME_ON:6>123456" + Tail);
    // With dashes removed the date text is nine bytes, byte 160 then 20040506; QSO_DATE keeps only
    // the first eight, so the final 6 is lost.
    QTest::newRow("byte 160 is not trimmed") << QByteArrayList{"Date/Time=\xa0"
                                                               "2004-05-06"}
                                             << QByteArray("<QSO_DATE:8>\xa0"
                                                           "2004050" +
                                                           Tail);
    QTest::newRow("time of colons only is left out")
        << QByteArrayList{"Date/Time=2004-05-06 ::"} << QByteArray("<QSO_DATE:8>20040506" + Tail);
    QTest::newRow("dashes only is left out") << QByteArrayList{"Date=----------"} << Tail;

    // Mode.
    QTest::newRow("mode without parenthesis")
        << withRow(ExampleRows, "Mode=CW")
        << QByteArray(start + "<DXCC:3>123<LOTW_QSL_RCVD:1>V<CREDIT_GRANTED:4>DXCC<EOR>");
    QTest::newRow("mode in parentheses only") << QByteArrayList{"Mode=(CW)"} << Tail;
    QTest::newRow("mode of blanks before parenthesis") << QByteArrayList{"Mode= \t(CW)"} << Tail;
    // Only the text before the first '(' is used, trimmed to SSB.
    QTest::newRow("mode before first parenthesis, trimmed")
        << QByteArrayList{"Mode= SSB  (PHONE) (X)"} << QByteArray("<MODE:3>SSB" + Tail);

    // DXCC.
    QTest::newRow("dxcc without parentheses") << QByteArrayList{"DXCC=123"} << Tail;
    QTest::newRow("dxcc without closing") << QByteArrayList{"DXCC=EXAMPLE ISLAND (123"} << Tail;
    QTest::newRow("dxcc closing only")
        << QByteArrayList{"DXCC=123)"} << QByteArray("<DXCC:3>123" + Tail);
    QTest::newRow("dxcc first pair")
        << QByteArrayList{"DXCC=A (1) (2)"} << QByteArray("<DXCC:1>1" + Tail);
    QTest::newRow("dxcc trimmed") << QByteArrayList{"DXCC=X ( 291\t)"}
                                  << QByteArray("<DXCC:3>291" + Tail);
    QTest::newRow("dxcc empty parentheses") << QByteArrayList{"DXCC=X ()"} << Tail;
    QTest::newRow("dxcc blanks in parentheses") << QByteArrayList{"DXCC=X (  )"} << Tail;
    QTest::newRow("dxcc closing before opening")
        << QByteArrayList{"DXCC=X )(5)"} << QByteArray("<DXCC:1>5" + Tail);

    // Values written unchanged, lengths in bytes.
    QTest::newRow("blanks kept in Worked and Band")
        << QByteArrayList{"Worked= N0CALL ", "Band= 20M"}
        << QByteArray("<CALL:8> N0CALL <BAND:4> 20M" + Tail);
    // Tag characters are not escaped; the length alone marks where the value ends.
    QTest::newRow("tag characters in value")
        << QByteArrayList{"Worked=A<B>:C"} << QByteArray("<CALL:6>A<B>:C" + Tail);
    QTest::newRow("line break in value")
        << QByteArrayList{"Worked=N0\r\nCALL"} << QByteArray("<CALL:8>N0\r\nCALL" + Tail);
    // Lengths count bytes, so three bytes above 127 give CALL:3.
    QTest::newRow("bytes above 127 count one each")
        << QByteArrayList{"Worked=\xc9\xe9\x80", "Band=2\xb5"}
        << QByteArray("<CALL:3>\xc9\xe9\x80<BAND:2>2\xb5" + Tail);
    QTest::newRow("long values") << QByteArrayList{"Worked=VP8/N0CALL/MM", "Band=2190M"}
                                 << QByteArray("<CALL:13>VP8/N0CALL/MM<BAND:5>2190M" + Tail);
}

void TestAdifRecord::record()
{
    QFETCH(QByteArrayList, rows);
    QFETCH(QByteArray, line);
    QCOMPARE(RecordOf(rows), line);
}

// A header already in the list stays first, each call appends one line, and an empty detail list
// still appends Tail; details keeps its six entries.
void TestAdifRecord::recordIsAppended()
{
    QByteArrayList lines{"<EOH>"};
    const QsoDetailList details = Details(ExampleRows);
    AddCreditRecord(details, lines);
    AddCreditRecord(QsoDetailList(), lines);
    QCOMPARE(lines, (QByteArrayList{"<EOH>", ExampleLine, Tail}));
    QCOMPARE(details.Count(), ExampleRows.size());
}

// What the writer produces, the reader takes back.
void TestAdifRecord::recordReadsBack_data()
{
    QTest::addColumn<QByteArrayList>("rows");
    QTest::addColumn<QByteArray>("callsign");
    QTest::addColumn<double>("dateTime");
    QTest::addColumn<QByteArray>("band");
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("dxcc");
    QTest::addColumn<bool>("paperQsl");

    // Days counted from 1899-12-30, as ParseCreditLine returns them; 45296 is 12 × 3600 + 34 × 60
    // + 56, the seconds of 12:34:56.
    const double may6 = 38113; // 2004-05-06
    QTest::newRow("example, LoTW")
        << ExampleRows << QByteArray("N0CALL") << may6 + 45296 / 86400.0 << QByteArray("20M")
        << QByteArray("SSB") << QByteArray("123") << false;
    QTest::newRow("example, paper card")
        << QByteArrayList{"Worked=N0CALL", "Date=2004-05-06", "Band=20M", "Mode=SSB (PHONE)",
                          "DXCC=EXAMPLE ISLAND (123)"}
        << QByteArray("N0CALL") << may6 << QByteArray("20M") << QByteArray("SSB")
        << QByteArray("123") << true;
    // 36525 is 1999-12-31 and 86399 seconds is 23:59:59; the CR LF in Band survives because its
    // bytes are counted, and QSL=x writes LOTW_QSL_RCVD, read back as PaperQsl false.
    QTest::newRow("long and awkward values")
        << QByteArrayList{"Worked=VP8/N0<A>/MM", "Date/Time=1999-12-31 23:59:59", "Band=2190M\r\n",
                          "Mode=\xc9LITE (X)",   "DXCC=Y (1234567890)",           "QSL=x"}
        << QByteArray("VP8/N0<A>/MM") << 36525 + 86399 / 86400.0 << QByteArray("2190M\r\n")
        << QByteArray("\xc9LITE") << QByteArray("1234567890") << false;
}

void TestAdifRecord::recordReadsBack()
{
    QFETCH(QByteArrayList, rows);
    TQsl qsl;
    ParseCreditLine(RecordOf(rows), qsl);
    QTEST(qsl.Callsign, "callsign");
    QTEST(qsl.QsoDateTime, "dateTime");
    QTEST(qsl.Band, "band");
    QTEST(qsl.Mode, "mode");
    QTEST(qsl.Dxcc, "dxcc");
    QTEST(qsl.PaperQsl, "paperQsl");
}

QTEST_APPLESS_MAIN(TestAdifRecord)
#include "tst_adifrecord.moc"
