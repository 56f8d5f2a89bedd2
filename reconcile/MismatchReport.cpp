/*
 * Builds the mismatch report as CSV rows in memory. AddCredit writes a credit that no QSO matched,
 * followed by the cells of its nearest QSOs. AddMarked writes a marked QSO, padded to where the
 * credit columns begin, followed by its nearest credits. AddUnreadable notes a row that could not
 * be read, by page and row. Csv cuts or pads every row to the header's width and returns the whole
 * as UTF-8. Dates are days counted from 1899-12-30, as DateText and TimeText read them.
 */
#include "reconcile/MismatchReport.h"

#include "reconcile/CsvText.h"
#include "reconcile/MarkedQsoCheck.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTime>

#include <cmath>

namespace {

constexpr int NearestShown = MismatchReport::NearestShown;

// Writes `number` as `width` decimal digits at `at`.
void PutDigits(char16_t* at, int number, int width)
{
    // Digits are written from the right: a shorter number gets leading zeros, so 7 in width 2
    // becomes "07", and higher digits beyond the width are dropped.
    for (int i = width - 1; i >= 0; --i, number /= 10)
        at[i] = char16_t(u'0' + number % 10);
}

// A missing text gives an empty cell.
QString Text(const std::optional<QString>& text)
{
    return text ? text->trimmed() : QString();
}

QString Number(const std::optional<qint64>& number)
{
    return number ? QString::number(*number) : QString();
}

QStringList Header()
{
    // Ten credit columns come first, then seven per nearest QSO (the cells of QsoCells), then
    // eight per nearest credit (the cells of CreditCellsOf), NearestShown times each.
    QStringList header = {"line", "finding", "call", "date",         "time",
                          "band", "mode",    "DXCC", "confirmed by", "logbook row"};
    for (int i = 1; i <= NearestShown; ++i)
        for (const char* part :
             {"QSO number", "call", "begin", "band", "mode", "DXCC", "differences"})
            header << QStringLiteral("QSO %1 %2").arg(i).arg(QString::fromLatin1(part));
    for (int i = 1; i <= NearestShown; ++i)
        for (const char* part : {"line", "call", "begin", "band", "mode", "DXCC", "confirmed by",
                                 "matched QSO"})
            header << QStringLiteral("credit %1 %2").arg(i).arg(QString::fromLatin1(part));
    return header;
}

} // namespace

// QDate::toString() and QTime::toString() take thousands of instructions a cell: the common
// cases are put together here, the rest left to them.
QString MismatchReport::DateText(double days)
{
    // floor keeps the time of day from moving the date: 1.5 is 1899-12-31, and -0.25 floors to -1,
    // giving 1899-12-29.
    const QDate date = QDate(1899, 12, 30).addDays(qint64(std::floor(days)));
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    // Years that do not fit four digits are left to Qt.
    if (year < 1 || year > 9999)
        return date.toString(Qt::ISODate);
    // The literal only gives a buffer of the right length: every digit is overwritten, and the
    // dashes stay.
    char16_t text[] = u"yyyy-MM-dd";
    PutDigits(text, year, 4);
    PutDigits(text + 5, month, 2);
    PutDigits(text + 8, day, 2);
    return QString::fromUtf16(text, 10);
}

QString MismatchReport::TimeText(double days)
{
    // Rounding to whole seconds can reach 86400 just before midnight (a fraction of 0.999999 gives
    // 86400). That shows as 24:00:00, while DateText still gives the earlier day.
    const qint64 seconds = std::llround((days - std::floor(days)) * 86400.0);
    if (seconds >= 86400)
        return QStringLiteral("24:00:00");
    if (seconds < 0)
        return QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("HH:mm:ss"));
    char16_t text[] = u"HH:mm:ss";
    // Example: 0.5 days is 43200 seconds, shown as 12:00:00.
    PutDigits(text, int(seconds / 3600), 2);
    PutDigits(text + 3, int(seconds / 60 % 60), 2);
    PutDigits(text + 6, int(seconds % 60), 2);
    return QString::fromUtf16(text, 8);
}

QString MismatchReport::PathFor(const QString& creditFile)
{
    const QFileInfo info(creditFile);
    // Named like the links file: "lotw.adi" gives "lotw-mismatches.csv".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-mismatches.csv"));
}

QStringList MismatchReport::QsoCells(const LogbookQso& qso, const QStringList& differences)
{
    // A missing or NaN begin leaves the begin cell empty.
    const bool timed = qso.QsoBegin && !std::isnan(*qso.QsoBegin);
    return {Number(qso.Number),
            Text(qso.Call),
            timed ? DateText(*qso.QsoBegin) + u' ' + TimeText(*qso.QsoBegin) : QString(),
            Text(qso.Band),
            Text(qso.Mode),
            Number(qso.Dxcc),
            differences.isEmpty() ? QStringLiteral("nothing differs")
                                  : differences.join(QStringLiteral("; "))};
}

void MismatchReport::AddCredit(
    const QString& finding, const CreditFacts& credit,
    const std::vector<std::pair<const LogbookQso*, QStringList>>& nearest)
{
    // These ten cells follow the ten credit columns of the header; the logbook row cell stays
    // empty for a credit.
    QStringList row = {QString::number(credit.Line),
                       finding,
                       credit.Call,
                       DateText(credit.Begin),
                       credit.Paper ? QString() : TimeText(credit.Begin),
                       credit.Band,
                       credit.Mode,
                       Number(credit.Dxcc),
                       credit.Paper ? QStringLiteral("card") : QStringLiteral("LoTW"),
                       QString()};
    // Each nearest QSO adds seven cells, in header order.
    for (const auto& [qso, differences] : nearest)
        row << QsoCells(*qso, differences);
    rows << row;
    // Credit and marked rows are counted apart; unreadable rows are counted in neither.
    ++creditRows;
}

QStringList MismatchReport::CreditCellsOf(const MatchedCredit& credit)
{
    const CreditFacts& facts = credit.Facts;
    const QString begin = facts.Paper ? DateText(facts.Begin)
                                      : DateText(facts.Begin) + u' ' + TimeText(facts.Begin);
    // The cell says "none" when the credit matched nothing, and otherwise names the matched QSO by
    // number.
    const QString matched = !credit.Matched ? QStringLiteral("none")
                            : credit.QsoNumber
                                ? QStringLiteral("QSO %1").arg(*credit.QsoNumber)
                                : QStringLiteral("a QSO without number");
    return {QString::number(facts.Line), facts.Call, begin, facts.Band, facts.Mode,
            Number(facts.Dxcc), facts.Paper ? QStringLiteral("card") : QStringLiteral("LoTW"),
            matched};
}

void MismatchReport::AddMarked(const QString& finding, const LogbookQso& qso,
                               const std::vector<const MatchedCredit*>& nearest)
{
    const bool timed = qso.QsoBegin && !std::isnan(*qso.QsoBegin);
    // The line cell is empty, as a QSO has no credit line; "confirmed by" holds the columns that
    // carry a V.
    QStringList row = {QString(),
                       finding,
                       Text(qso.Call),
                       timed ? DateText(*qso.QsoBegin) : QString(),
                       timed ? TimeText(*qso.QsoBegin) : QString(),
                       Text(qso.Band),
                       Text(qso.Mode),
                       Number(qso.Dxcc),
                       MarkedQsoCheck::MarkedColumns(qso),
                       QStringLiteral("QSO %1").arg(Number(qso.Number))};
    // Padding past the nearest-QSO columns makes the credits start under the "credit 1" headers.
    while (row.size() < FirstCreditCell)
        row << QString();
    for (const MatchedCredit* credit : nearest)
        row << CreditCellsOf(*credit);
    rows << row;
    ++markedRows;
}

void MismatchReport::AddUnreadable(const JetRowAddress& address)
{
    // The row starts as CreditCells empty cells; only the finding and the logbook row cells are
    // filled.
    QStringList row(CreditCells);
    row[1] = QStringLiteral("wrn: Could not be read");
    row[9] = QStringLiteral("page %1, row %2").arg(address.Page).arg(address.Row);
    rows << row;
}

QByteArray MismatchReport::Csv() const
{
    const QStringList header = Header();
    QString text;
    // Each row is written to exactly the header's width: value(i) gives empty cells past a short
    // row, and cells past the header are dropped.
    const auto line = [&](const QStringList& cells) {
        for (qsizetype i = 0; i < header.size(); ++i) {
            if (i > 0)
                text += u',';
            AppendCsvCell(text, cells.value(i));
        }
        text += QStringLiteral("\r\n");
    };
    line(header);
    for (const QStringList& row : rows)
        line(row);
    return text.toUtf8();
}
