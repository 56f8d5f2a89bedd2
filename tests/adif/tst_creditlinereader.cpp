/*
 * Checks ParseCreditLine, which fills a TQsl from one credit record line, along with
 * AdifDateTimeToDateTime and the two cursor helpers TakeCountedValue and TakeChars. The rows show
 * the reader walking by position: it takes counted values in a fixed order and skips tag text by
 * fixed widths. The TIME_ON tag and the three letters after the DXCC value decide what it reads.
 * Errors are std::runtime_error with fixed texts. Fields set before a failure stay set, and later
 * ones keep what the TQsl held before.
 */
#include "adif/CreditLineReader.h"

#include <QTest>

#include <stdexcept>

namespace {

const QByteArray Line1 = "<CALL:6>N0CALL<QSO_DATE:8>20040506<TIME_ON:6>123456<BAND:3>20M"
                         "<MODE:3>SSB<DXCC:3>123<LOTW_QSL_RCVD:1>V<CREDIT_GRANTED:4>DXCC<EOR>";
const QByteArray Line2 = "<CALL:6>N0CALL<QSO_DATE:8>20040506<BAND:3>20M<MODE:3>SSB<DXCC:3>123"
                         "<QSL_RCVD:1>V<CREDIT_GRANTED:4>DXCC<EOR>";

// Date-times are days from 1899-12-30 with the time as a fraction of a day: 12:34:56 is 45296 of
// 86400 seconds.
const double May6 = 38113;                      // 2004-05-06
const double May6Time = May6 + 45296 / 86400.0; // 12:34:56

// The record as the previous line left it; a failing line must keep what it did not reach.
TQsl Previous()
{
    TQsl qsl;
    qsl.Callsign = "OLDCALL";
    qsl.QsoDateTime = 1.5;
    qsl.Band = "OLDBAND";
    qsl.Mode = "OLDMODE";
    qsl.Dxcc = "OLDDXCC";
    qsl.PaperQsl = true;
    return qsl;
}

// As in the file tests: the runtime_error text, or empty on success.
QString ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::runtime_error& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// Replaces every occurrence of before, working on a copy of the line.
QByteArray Replaced(QByteArray line, const QByteArray& before, const QByteArray& after)
{
    return line.replace(before, after);
}

} // namespace

class TestCreditLineReader : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void truncatedLines_data();
    void truncatedLines();
    void callerLineUnchanged();
    void dateTime_data();
    void dateTime();
    void countedValue_data();
    void countedValue();
    void takeChars_data();
    void takeChars();
};

void TestCreditLineReader::parse_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QByteArray>("callsign");
    QTest::addColumn<double>("dateTime");
    QTest::addColumn<QByteArray>("band");
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("dxcc");
    QTest::addColumn<bool>("paperQsl");

    const TQsl old = Previous();
    const QString range = QStringLiteral("Range check error");

    QTest::newRow("example with time")
        << Line1 << QString() << QByteArray("N0CALL") << May6Time << QByteArray("20M")
        << QByteArray("SSB") << QByteArray("123") << false;
    // Line2 has no TIME_ON, so the value is a whole day, and its QSL_RCVD makes PaperQsl true.
    QTest::newRow("example with date only")
        << Line2 << QString() << QByteArray("N0CALL") << May6 << QByteArray("20M")
        << QByteArray("SSB") << QByteArray("123") << true;
    QTest::newRow("long counted values")
        << QByteArray("<CALL:13>VP8/N0CALL/MM<QSO_DATE:8>20040506<BAND:5>2190M"
                      "<MODE:10>OLIVIA 8/2<DXCC:12>123456789012<QSL_RCVD:1>V<EOR>")
        << QString() << QByteArray("VP8/N0CALL/MM") << May6 << QByteArray("2190M")
        << QByteArray("OLIVIA 8/2") << QByteArray("123456789012") << true;
    // Counts are trusted: values may hold '<', '>', ':', CR LF or high bytes, and this line ends
    // without credit or <EOR>.
    QTest::newRow("values with tag bytes, line breaks and high bytes")
        << QByteArray("<CALL:7>A<B>\r\nC<QSO_DATE:8>20040506<BAND:3>\xb5\xe9\x80<MODE:3>S:S"
                      "<DXCC:1>><LOTW_QSL_RCVD:1>V")
        << QString() << QByteArray("A<B>\r\nC") << May6 << QByteArray("\xb5\xe9\x80")
        << QByteArray("S:S") << QByteArray(">") << false;
    QTest::newRow("leading zeros in a length")
        << Replaced(Line2, "<CALL:6>", "<CALL:006>") << QString() << QByteArray("N0CALL") << May6
        << QByteArray("20M") << QByteArray("SSB") << QByteArray("123") << true;
    // The reader takes six time bytes whatever TIME_ON's count says, so 1234 is followed by '<B';
    // the callsign, read first, is kept.
    QTest::newRow("short time: seconds piece is '<B'")
        << Replaced(Line1, "<TIME_ON:6>123456", "<TIME_ON:4>1234")
        << QStringLiteral("'<B' is not a valid integer value") << QByteArray("N0CALL")
        << old.QsoDateTime << old.Band << old.Mode << old.Dxcc << old.PaperQsl;
    // Without BAND each later value lands one field early: BAND gets SSB and MODE gets 123.
    QTest::newRow("no BAND, with time")
        << Replaced(Line1, "<BAND:3>20M", "") << QString() << QByteArray("N0CALL") << May6Time
        << QByteArray("SSB") << QByteArray("123") << QByteArray() << false;
    QTest::newRow("no BAND, date only")
        << Replaced(Line2, "<BAND:3>20M", "") << QString() << QByteArray("N0CALL") << May6
        << QByteArray("SSB") << QByteArray("123") << QByteArray() << false;
    QTest::newRow("no DXCC, LoTW")
        << Replaced(Line1, "<DXCC:3>123", "") << QString() << QByteArray("N0CALL") << May6Time
        << QByteArray("20M") << QByteArray("SSB") << QByteArray() << false;
    QTest::newRow("no DXCC, paper card")
        << Replaced(Line2, "<DXCC:3>123", "") << QString() << QByteArray("N0CALL") << May6
        << QByteArray("20M") << QByteArray("SSB") << QByteArray() << false;
    // The count read at byte 6, inside the date tag, has no digits and gives an empty callsign
    // ending at byte 7; skipping the 12 bytes of <QSO_DATE:8> from there lands on the 6 that ends
    // the date.
    QTest::newRow("no CALL: year piece is '6<TI'")
        << Replaced(Line1, "<CALL:6>N0CALL", "")
        << QStringLiteral("'6<TI' is not a valid integer value") << QByteArray() << old.QsoDateTime
        << old.Band << old.Mode << old.Dxcc << old.PaperQsl;
    // PaperQsl is true when the three letters after the '<' that follows DXCC are QSL; QSX here,
    // or qsl in the next row, give false.
    QTest::newRow("other confirmation field")
        << Replaced(Line2, "<QSL_RCVD:1>V", "<QSX_RCVD:1>V") << QString() << QByteArray("N0CALL")
        << May6 << QByteArray("20M") << QByteArray("SSB") << QByteArray("123") << false;
    QTest::newRow("confirmation name compared by case")
        << Replaced(Line2, "<QSL_RCVD:1>V", "<qsl_rcvd:1>V") << QString() << QByteArray("N0CALL")
        << May6 << QByteArray("20M") << QByteArray("SSB") << QByteArray("123") << false;
    // Read as a line without TIME_ON: the date alone is read, then the walk goes wrong.
    QTest::newRow("TIME compared by case")
        << Replaced(Line1, "<TIME_ON:6>", "<time_ON:6>") << range << QByteArray("N0CALL") << May6
        << QByteArray() << old.Mode << old.Dxcc << old.PaperQsl;
    QTest::newRow("line ends after the three letters")
        << Line2.left(Line2.indexOf("<QSL") + 4) << QString() << QByteArray("N0CALL") << May6
        << QByteArray("20M") << QByteArray("SSB") << QByteArray("123") << true;

    // Errors.
    QTest::newRow("invalid date") << Replaced(Line2, "20040506", "20040231")
                                  << QStringLiteral("Invalid argument to date encode")
                                  << QByteArray("N0CALL") << old.QsoDateTime << old.Band << old.Mode
                                  << old.Dxcc << old.PaperQsl;
    QTest::newRow("invalid time") << Replaced(Line1, "123456", "246000")
                                  << QStringLiteral("Invalid argument to time encode")
                                  << QByteArray("N0CALL") << old.QsoDateTime << old.Band << old.Mode
                                  << old.Dxcc << old.PaperQsl;
    // Lines of 0, 5 and 6 bytes fail before the callsign is set.
    for (const QByteArray& shortLine : {QByteArray(), QByteArray("<EOH>"), QByteArray("<CALL:")})
        QTest::addRow("%d characters", int(shortLine.size()))
            << shortLine << range << old.Callsign << old.QsoDateTime << old.Band << old.Mode
            << old.Dxcc << old.PaperQsl;
    QTest::newRow("seven characters")
        << QByteArray("<CALL:6") << range << old.Callsign << old.QsoDateTime << old.Band << old.Mode
        << old.Dxcc << old.PaperQsl;
    QTest::newRow("CALL length beyond the line")
        << Replaced(Line1, "<CALL:6>", "<CALL:999>") << range << old.Callsign << old.QsoDateTime
        << old.Band << old.Mode << old.Dxcc << old.PaperQsl;
    // Forty nines overflow the count, which is reported as a range error too.
    QTest::newRow("CALL length of many digits")
        << Replaced(Line1, "<CALL:6>", "<CALL:" + QByteArray(40, '9') + ">") << range
        << old.Callsign << old.QsoDateTime << old.Band << old.Mode << old.Dxcc << old.PaperQsl;
    // Line1.mid(7) starts at '>', so Line1.size() - 8 bytes follow it; the count asks for one
    // more.
    QTest::newRow("CALL length one past the line")
        << "<CALL:" + QByteArray::number(Line1.size() - 8 + 1) + Line1.mid(7) << range
        << old.Callsign << old.QsoDateTime << old.Band << old.Mode << old.Dxcc << old.PaperQsl;
    QTest::newRow("BAND length beyond the line")
        << Replaced(Line1, "<BAND:3>", "<BAND:300>") << range << QByteArray("N0CALL") << May6Time
        << old.Band << old.Mode << old.Dxcc << old.PaperQsl;
    QTest::newRow("DXCC length beyond the line")
        << Replaced(Line2, "<DXCC:3>", "<DXCC:75>") << range << QByteArray("N0CALL") << May6
        << QByteArray("20M") << QByteArray("SSB") << old.Dxcc << old.PaperQsl;
    // 3 + 13 + 22 + 5 = 43 bytes, so DXCC takes the whole rest of the line and the three letters
    // that should follow are missing.
    QTest::newRow("DXCC value swallows the rest")
        << Replaced(Line2, "<DXCC:3>", "<DXCC:43>") << range << QByteArray("N0CALL") << May6
        << QByteArray("20M") << QByteArray("SSB")
        << QByteArray("123<QSL_RCVD:1>V<CREDIT_GRANTED:4>DXCC<EOR>") << old.PaperQsl;
}

void TestCreditLineReader::parse()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, error);
    TQsl qsl = Previous();
    QCOMPARE(ErrorOf([&] { ParseCreditLine(line, qsl); }), error);
    QTEST(qsl.Callsign, "callsign");
    QTEST(qsl.QsoDateTime, "dateTime");
    QTEST(qsl.Band, "band");
    QTEST(qsl.Mode, "mode");
    QTEST(qsl.Dxcc, "dxcc");
    QTEST(qsl.PaperQsl, "paperQsl");
}

// Every cut of the example lines short of the last piece the reader takes is a range error;
// every longer one reads the whole record.
void TestCreditLineReader::truncatedLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<qsizetype>("needed");
    QTest::addColumn<double>("dateTime");
    QTest::addColumn<bool>("paperQsl");

    // Starts at 7 bytes; the shorter lines are covered by the parse rows.
    for (const QByteArray& line : {Line1, Line2}) {
        // The reader's last piece is the three letters after the "<" that follows DXCC.
        const qsizetype needed = line.indexOf('<', line.indexOf("<DXCC") + 1) + 4;
        const bool withTime = line.contains("TIME_ON");
        for (qsizetype length = 7; length <= line.size(); ++length)
            QTest::addRow("%s cut to %d", withTime ? "time" : "date", int(length))
                << line.left(length) << needed << (withTime ? May6Time : May6) << !withTime;
    }
}

void TestCreditLineReader::truncatedLines()
{
    QFETCH(QByteArray, line);
    QFETCH(qsizetype, needed);
    TQsl qsl = Previous();
    const QString error = ErrorOf([&] { ParseCreditLine(line, qsl); });
    // A cut of exactly needed bytes reads the whole record: for Line2 it ends at <QSL, which is
    // already enough for PaperQsl.
    if (line.size() < needed) {
        QCOMPARE(error, QStringLiteral("Range check error"));
    } else {
        QCOMPARE(error, QString());
        QCOMPARE(qsl.Callsign, QByteArray("N0CALL"));
        QTEST(qsl.QsoDateTime, "dateTime");
        QCOMPARE(qsl.Band, QByteArray("20M"));
        QCOMPARE(qsl.Mode, QByteArray("SSB"));
        QCOMPARE(qsl.Dxcc, QByteArray("123"));
        QTEST(qsl.PaperQsl, "paperQsl");
    }
}

void TestCreditLineReader::callerLineUnchanged()
{
    // line shares Line1's data, so an unchanged constData afterwards shows ParseCreditLine neither
    // wrote to it nor detached it.
    const QByteArray line = Line1;
    const char* data = line.constData();
    TQsl qsl;
    ParseCreditLine(line, qsl);
    QCOMPARE(line, Line1);
    QCOMPARE(line.constData(), data);
}

void TestCreditLineReader::dateTime_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("error");

    const QString noDate = QStringLiteral("Invalid argument to date encode");
    const QString noTime = QStringLiteral("Invalid argument to time encode");
    const QString range = QStringLiteral("Range check error");
    const auto notInteger = [](const char* piece) {
        return QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(piece));
    };

    QTest::newRow("date") << QByteArray("20040506") << May6 << QString();
    QTest::newRow("date and time") << QByteArray("20040506123456") << May6Time << QString();
    // Day zero is 1899-12-30, and the day before is -1.
    QTest::newRow("day zero") << QByteArray("18991230") << 0.0 << QString();
    QTest::newRow("before day zero") << QByteArray("18991229") << -1.0 << QString();
    // The time fraction is added to the signed day: -1 + 0.5 for noon gives -0.5.
    QTest::newRow("before day zero, with time")
        << QByteArray("18991229120000") << -0.5 << QString();
    QTest::newRow("first day") << QByteArray("00010101") << -693593.0 << QString();
    QTest::newRow("last day") << QByteArray("99991231235959") << 2958465 + 86399 / 86400.0
                              << QString();
    // From 29 February 2004 at 38046 to 6 May: 1 + 31 + 30 + 5 = 67 days, giving 38113.
    QTest::newRow("leap day") << QByteArray("20040229") << 38046.0 << QString();
    QTest::newRow("leap day of 2000") << QByteArray("20000229") << 36585.0 << QString();
    QTest::newRow("characters after the 14th ignored")
        << QByteArray("20040506123456xyz") << May6Time << QString();
    // The text is cut into pieces of 4, 2 and 2 bytes, then 2, 2 and 2 for the time; a piece may
    // start with blanks or a sign, so ' 5' and '+6' give May 6.
    QTest::newRow("leading blanks and signs") << QByteArray("2004 5+6") << May6 << QString();
    QTest::newRow("signed time pieces")
        << QByteArray("20040506+1 3+5") << May6 + (3600 + 3 * 60 + 5) / 86400.0 << QString();

    // A zero year, month or day, or a day past the month's end, is an invalid date rather than a
    // range error.
    QTest::newRow("year 0") << QByteArray("00000101") << 0.0 << noDate;
    QTest::newRow("month 13") << QByteArray("20041301") << 0.0 << noDate;
    QTest::newRow("month 0") << QByteArray("20040001") << 0.0 << noDate;
    QTest::newRow("day 0") << QByteArray("20040500") << 0.0 << noDate;
    QTest::newRow("31 April") << QByteArray("20040431") << 0.0 << noDate;
    // 1900 is not a leap year though divisible by 4, while 2000 above is.
    QTest::newRow("29 February 1900") << QByteArray("19000229") << 0.0 << noDate;
    QTest::newRow("29 February 2003") << QByteArray("20030229") << 0.0 << noDate;
    QTest::newRow("31 February") << QByteArray("20040231") << 0.0 << noDate;
    // The date is encoded before the time pieces are read, so 'xx' never produces an integer
    // error.
    QTest::newRow("date tested before the time pieces")
        << QByteArray("20040231xx") << 0.0 << noDate;
    QTest::newRow("hour 24") << QByteArray("20040506240000") << 0.0 << noTime;
    QTest::newRow("minute 60") << QByteArray("20040506006000") << 0.0 << noTime;
    QTest::newRow("second 60") << QByteArray("20040506235960") << 0.0 << noTime;

    // A negative piece is a range error rather than an invalid date: '-001' is year -1.
    QTest::newRow("negative year") << QByteArray("-0010506") << 0.0 << range;
    QTest::newRow("negative hour") << QByteArray("20040506-10000") << 0.0 << range;
    QTest::newRow("empty") << QByteArray() << 0.0 << notInteger("");
    QTest::newRow("year only") << QByteArray("2004") << 0.0 << notInteger("");
    QTest::newRow("seven characters") << QByteArray("2004051") << 0.0 << notInteger("");
    QTest::newRow("nine characters") << QByteArray("200405061") << 0.0 << notInteger("");
    QTest::newRow("letter in month") << QByteArray("2004x506") << 0.0 << notInteger("x5");
    // Blanks may lead a piece but not trail it.
    QTest::newRow("trailing blank") << QByteArray("20045 06") << 0.0 << notInteger("5 ");
    QTest::newRow("sign alone") << QByteArray("2004+ 06") << 0.0 << notInteger("+ ");
    QTest::newRow("blanks alone") << QByteArray("    0506") << 0.0 << notInteger("    ");
    QTest::newRow("hex is not an integer") << QByteArray("$7D40506") << 0.0 << notInteger("$7D4");
    QTest::newRow("tab is not a blank") << QByteArray("\t0040506") << 0.0 << notInteger("\t004");
    // The byte above 127 appears in the message as a character, which what() carries as two UTF-8
    // bytes.
    QTest::newRow("piece shown as UTF-8") << QByteArray("20040506\xe9"
                                                        "1")
                                          << 0.0
                                          << notInteger("\xc3\xa9"
                                                        "1");
}

void TestCreditLineReader::dateTime()
{
    QFETCH(QByteArray, text);
    QFETCH(double, value);
    QFETCH(QString, error);
    double result = 0;
    QCOMPARE(ErrorOf([&] { result = AdifDateTimeToDateTime(text); }), error);
    if (error.isEmpty())
        QCOMPARE(result, value);
}

void TestCreditLineReader::countedValue_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<QString>("error");

    const QString range = QStringLiteral("Range check error");
    // The digits give the count, one byte after them is skipped unchecked, then count bytes are
    // taken: 3>abcdef gives abc and leaves the cursor at 2 + 3 = 5.
    QTest::newRow("one digit") << QByteArray("3>abcdef") << QByteArray("abc") << qsizetype(5)
                               << QString();
    // 'x' stands where '>' would, and the cursor ends at 3 + 12 = 15.
    QTest::newRow("several digits") << QByteArray("12xabcdefghijklm") << QByteArray("abcdefghijkl")
                                    << qsizetype(15) << QString();
    // No digits mean a count of zero, so only the byte at the cursor is skipped.
    QTest::newRow("no digits: nothing after one character")
        << QByteArray("x>abc") << QByteArray() << qsizetype(1) << QString();
    QTest::newRow("whole rest") << QByteArray("3>abc") << QByteArray("abc") << qsizetype(5)
                                << QString();
    // Asking for 4 bytes where 3 remain is a range error.
    QTest::newRow("one short") << QByteArray("4>abc") << QByteArray() << qsizetype(0) << range;
    // With nothing after the digits there is no byte to skip.
    QTest::newRow("digits to the end") << QByteArray("12") << QByteArray() << qsizetype(0) << range;
    QTest::newRow("nothing at all") << QByteArray() << QByteArray() << qsizetype(0) << range;
    QTest::newRow("count that overflows")
        << QByteArray("99999999999999999999999>abc") << QByteArray() << qsizetype(0) << range;
}

void TestCreditLineReader::countedValue()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, value);
    QFETCH(qsizetype, position);
    QFETCH(QString, error);
    CreditLineCursor cursor{text, 0};
    QByteArray result;
    QCOMPARE(ErrorOf([&] { result = TakeCountedValue(cursor); }), error);
    if (error.isEmpty()) {
        QCOMPARE(result, value);
        QCOMPARE(cursor.Position, position);
    }
}

void TestCreditLineReader::takeChars_data()
{
    QTest::addColumn<qsizetype>("start");
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<bool>("fails");

    QTest::newRow("middle") << qsizetype(1) << qsizetype(3) << QByteArray("bcd") << false;
    QTest::newRow("to the end") << qsizetype(2) << qsizetype(4) << QByteArray("cdef") << false;
    // Taking zero bytes at the very end is allowed.
    QTest::newRow("nothing at the end") << qsizetype(6) << qsizetype(0) << QByteArray() << false;
    QTest::newRow("one past the end") << qsizetype(2) << qsizetype(5) << QByteArray() << true;
    // A negative count fails just like an overlong one.
    QTest::newRow("negative") << qsizetype(2) << qsizetype(-1) << QByteArray() << true;
}

// A successful call returns count bytes from start and advances past them; a failing one leaves
// the result empty and the position where it was.
void TestCreditLineReader::takeChars()
{
    QFETCH(qsizetype, start);
    QFETCH(qsizetype, count);
    QFETCH(QByteArray, piece);
    QFETCH(bool, fails);
    CreditLineCursor cursor{"abcdef", start};
    QByteArray result;
    const QString error = ErrorOf([&] { result = TakeChars(cursor, count); });
    QCOMPARE(error, fails ? QStringLiteral("Range check error") : QString());
    QCOMPARE(result, piece);
    QCOMPARE(cursor.Position, fails ? start : start + count);
}

QTEST_APPLESS_MAIN(TestCreditLineReader)
#include "tst_creditlinereader.moc"
