/*
 * Turns the detail rows of one QSO into a single ADIF credit record line. Each field is built with
 * AdifField, so a detail that is missing or parses to nothing leaves its field out. The fields
 * that remain keep the order CALL, QSO_DATE, TIME_ON, BAND, MODE, DXCC, the confirmation flag and
 * CREDIT_GRANTED, closed by "<EOR>", which is the order ParseCreditLine walks.
 */
#include "adif/AdifRecord.h"

#include "adif/QsoDetailList.h"
#include "adif/Trim.h"

namespace {

// The date text: the "Date/Time" row, or the "Date" row when that gives nothing.
QByteArray DateText(const QsoDetailList& details)
{
    const QByteArray dateTime = Trim(details.Value("Date/Time"));
    return dateTime.isEmpty() ? Trim(details.Value("Date")) : dateTime;
}

// "SSB (PHONE)" gives "SSB"; a mode without "(" gives nothing.
QByteArray ModeValue(const QByteArray& mode)
{
    const qsizetype open = mode.indexOf('(');
    // open <= 0 also rejects a "(" at the very start, so "(PHONE)" gives nothing.
    return open <= 0 ? QByteArray() : Trim(mode.left(open));
}

// "EXAMPLE ISLAND (123)" gives "123"; without a ")" after the "(" nothing.
QByteArray DxccValue(const QByteArray& dxcc)
{
    // indexOf gives -1 when there is no "(", so the +1 makes mid start at 0 and the whole text is
    // searched for ")": "123)" gives "123".
    const QByteArray kept = dxcc.mid(dxcc.indexOf('(') + 1);
    const qsizetype close = kept.indexOf(')');
    return close <= 0 ? QByteArray() : Trim(kept.left(close));
}

QByteArray Without(QByteArray text, char removed)
{
    return text.replace(removed, QByteArray());
}

} // namespace

QByteArray AdifField(const QByteArray& name, const QByteArray& value)
{
    if (value.isEmpty())
        return {};
    // The length is the value's byte count: "CALL" and "K1ABC" give "<CALL:5>K1ABC".
    return '<' + name + ':' + QByteArray::number(value.size()) + '>' + value;
}

void AddCreditRecord(const QsoDetailList& qsoDetails, QByteArrayList& adifLines)
{
    const QByteArray date = DateText(qsoDetails);
    // Any non-empty "QSL" row selects the LoTW flag; without one the record claims QSL_RCVD.
    const QByteArray confirmation = qsoDetails.Value("QSL").isEmpty()
                                        ? QByteArrayLiteral("QSL_RCVD")
                                        : QByteArrayLiteral("LOTW_QSL_RCVD");

    QByteArray line;
    line += AdifField("CALL", qsoDetails.Value("Worked"));
    // The first ten characters lose their dashes and everything from the twelfth on loses its
    // colons, so text of the form YYYY-MM-DD hh:mm:ss yields an 8-digit date and a 6-digit time. A
    // text of eleven characters or fewer gives no TIME_ON.
    line += AdifField("QSO_DATE", Without(date.left(10), '-'));
    line += AdifField("TIME_ON", Without(date.mid(11), ':'));
    line += AdifField("BAND", qsoDetails.Value("Band"));
    line += AdifField("MODE", ModeValue(qsoDetails.Value("Mode")));
    line += AdifField("DXCC", DxccValue(qsoDetails.Value("DXCC")));
    line += AdifField(confirmation, "V");
    line += AdifField("CREDIT_GRANTED", "DXCC");
    line += "<EOR>";
    adifLines.append(line);
}
