#pragma once

#include "adif/CreditLineCursor.h"
#include "adif/TQsl.h"

#include <QByteArray>

// Reads one record line of the credit file, as AddCreditRecord writes it, into qsl. The
// fields are assigned in the order of TQsl as the line is walked; a failure part-way leaves the
// later ones as they were. Throws std::runtime_error, among others with "Range check error"
// when the line ends before all its pieces were taken.
void ParseCreditLine(const QByteArray& line, TQsl& qsl);

// Returns the count characters at the cursor and moves it on; "Range check error" when the
// line holds fewer.
QByteArray TakeChars(CreditLineCursor& cursor, qsizetype count);

// Moves the cursor on by count characters; "Range check error" past the end of the line.
void SkipChars(CreditLineCursor& cursor, qsizetype count);

// Reads the decimal digits at the cursor (none give 0), passes over one character and takes
// that many characters.
QByteArray TakeCountedValue(CreditLineCursor& cursor);

// "YYYYMMDD" or "YYYYMMDDhhmmss" to days since 30 December 1899.
double AdifDateTimeToDateTime(const QByteArray& text);
