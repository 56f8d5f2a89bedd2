/*
 * Parses one credit record line into a TQsl by walking a cursor over fixed-width tag text and
 * length-counted values. Only the "TIME" tag and the confirmation prefix are compared, so the line
 * must keep the exact field order AddCreditRecord writes. Every take and skip throws "Range check
 * error" when it would pass the end of the line. The date pieces go through PieceToWord, and
 * AdifDateTimeToDateTime turns them into a day count with the time of day as its fraction.
 */
#include "adif/CreditLineReader.h"

#include "adif/CodePage.h"

#include <cstdint>
#include <stdexcept>

namespace {

[[noreturn]] void RangeCheckError()
{
    throw std::runtime_error("Range check error");
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The whole piece as a decimal integer: leading blanks and one sign allowed, nothing after
// the digits. The result must fit a 16-bit unsigned number.
int PieceToWord(const QByteArray& piece)
{
    qsizetype i = 0;
    const qsizetype size = piece.size();
    while (i < size && piece[i] == ' ')
        ++i;
    bool negative = false;
    if (i < size && (piece[i] == '+' || piece[i] == '-')) {
        negative = piece[i] == '-';
        ++i;
    }
    const qsizetype firstDigit = i;
    std::int64_t value = 0;
    // The loop stops once value passes INT32_MAX, so a long run of digits cannot overflow the
    // 64-bit sum; the digits left over make i differ from size, and the text is reported as not an
    // integer.
    while (i < size && IsDigit(piece[i]) && value <= INT32_MAX) {
        value = value * 10 + (piece[i] - '0');
        ++i;
    }
    if (i == firstDigit || i != size || value > INT32_MAX) {
        const std::string message =
            "'" + FromAnsi(piece).toStdString() + "' is not a valid integer value";
        throw std::runtime_error(message);
    }
    if (negative)
        value = -value;
    // After the sign is applied, "-0" still gives 0, while "-5" or "70000" give a range error
    // rather than the integer error.
    if (value < 0 || value > 65535)
        RangeCheckError();
    return int(value);
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Days from 30 December 1899 to the given valid date.
double EncodeDate(int year, int month, int day)
{
    std::int64_t days = day;
    for (int m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    const std::int64_t y = year - 1;
    // Adds the days of all whole years before year in the Gregorian calendar. 693594 is this count
    // for 30 December 1899, so that day gives 0 and the next day gives 1.
    days += y * 365 + y / 4 - y / 100 + y / 400;
    return double(days - 693594);
}

} // namespace

QByteArray TakeChars(CreditLineCursor& cursor, qsizetype count)
{
    // Written as count > size - Position, so a huge count cannot overflow the sum.
    if (count < 0 || count > cursor.Line.size() - cursor.Position)
        RangeCheckError();
    const QByteArray piece = cursor.Line.mid(cursor.Position, count);
    cursor.Position += count;
    return piece;
}

void SkipChars(CreditLineCursor& cursor, qsizetype count)
{
    if (count < 0 || count > cursor.Line.size() - cursor.Position)
        RangeCheckError();
    cursor.Position += count;
}

QByteArray TakeCountedValue(CreditLineCursor& cursor)
{
    const QByteArray& line = cursor.Line;
    qsizetype count = 0;
    while (cursor.Position < line.size() && IsDigit(line[cursor.Position])) {
        count = count * 10 + (line[cursor.Position] - '0');
        // The check inside the loop stops a long digit run before count can overflow. A count that
        // fits the line passes here, but TakeChars still rejects it when fewer characters remain
        // after the ">".
        if (count > line.size())
            RangeCheckError(); // promises more than the line holds
        ++cursor.Position;
    }
    // Whatever character follows the digits is passed over without checking that it is ">".
    SkipChars(cursor, 1); // the ">" closing the tag
    return TakeChars(cursor, count);
}

double AdifDateTimeToDateTime(const QByteArray& text)
{
    const int year = PieceToWord(text.mid(0, 4));
    const int month = PieceToWord(text.mid(4, 2));
    const int day = PieceToWord(text.mid(6, 2));
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        throw std::runtime_error("Invalid argument to date encode");
    const double date = EncodeDate(year, month, day);
    // Any length other than 8 is read as the long form; a missing or short time part gives empty
    // or partial pieces that PieceToWord rejects.
    if (text.size() == 8)
        return date;

    const int hours = PieceToWord(text.mid(8, 2));
    const int minutes = PieceToWord(text.mid(10, 2));
    const int seconds = PieceToWord(text.mid(12, 2));
    if (hours > 23 || minutes > 59 || seconds > 59)
        throw std::runtime_error("Invalid argument to time encode");
    // Example: 12:00:00 adds 43200 / 86400 = 0.5.
    return date + (hours * 3600 + minutes * 60 + seconds) / 86400.0;
}

void ParseCreditLine(const QByteArray& line, TQsl& qsl)
{
    if (line.size() < 7)
        RangeCheckError();
    // "<CALL:" is not looked at.
    CreditLineCursor cursor{line, 6};
    qsl.Callsign = TakeCountedValue(cursor);

    SkipChars(cursor, 12); // "<QSO_DATE:8>"
    QByteArray dateText = TakeChars(cursor, 8);
    SkipChars(cursor, 1); // "<"
    // When TIME_ON is absent, the four characters read are "BAND". Both paths therefore leave the
    // cursor just before the band's ":", and without a time only the date is decoded.
    if (TakeChars(cursor, 4) == "TIME") {
        SkipChars(cursor, 6); // "_ON:6>"
        dateText += TakeChars(cursor, 6);
        SkipChars(cursor, 5); // "<BAND"
    }
    qsl.QsoDateTime = AdifDateTimeToDateTime(dateText);

    SkipChars(cursor, 1); // ":"
    qsl.Band = TakeCountedValue(cursor);
    SkipChars(cursor, 6); // "<MODE:"
    qsl.Mode = TakeCountedValue(cursor);
    SkipChars(cursor, 6); // "<DXCC:"
    qsl.Dxcc = TakeCountedValue(cursor);

    // "QSL_RCVD" for a paper card, "LOTW_QSL_RCVD" for a LoTW confirmation.
    SkipChars(cursor, 1); // "<"
    // The three characters after "<" are "QSL" only for QSL_RCVD; the "LOT" of LOTW_QSL_RCVD gives
    // false.
    qsl.PaperQsl = TakeChars(cursor, 3) == "QSL";
}
