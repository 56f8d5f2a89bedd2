/*
 * Turns the rows of a JetTableReader into CSV text. HeaderLine joins the column names. NextLine
 * moves the reader on one row and formats each cell by its column type, using AppendQuoted for
 * text, AppendFloating for Float and Double, and DateText for DateTime. The caller's buffer is
 * reused, and it is cleared only after Next succeeds, so a false return leaves the last line
 * untouched.
 */
#include "TableCsv.h"

#include "logbook/JetTableReader.h"

#include <QDate>

#include <charconv>
#include <cmath>

namespace {

void AppendQuoted(QByteArray& line, const QString& text)
{
    line += '"';
    // Quotes are doubled after the UTF-8 conversion, so a"b becomes "a""b". Empty text still gets
    // its two quotes, which sets it apart from a NULL cell.
    line += text.toUtf8().replace('"', "\"\"");
    line += '"';
}

template <typename T> void AppendFloating(QByteArray& line, T value)
{
    if (std::isnan(value)) {
        line += "nan";
        return;
    }
    if (std::isinf(value)) {
        line += value < 0 ? "-inf" : "inf";
        return;
    }
    char buffer[64];
    // Called without a format, to_chars writes the shortest text that reads back to the same
    // value; 64 bytes is room enough for any double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const QByteArray text(buffer, result.ptr - buffer);
    line += text;
    // A whole value such as 3 prints as "3" and gets ".0" here, giving "3.0"; 1e+20 already holds
    // an 'e' and is left as it is.
    if (!text.contains('.') && !text.contains('e'))
        line += ".0";
}

} // namespace

QString TableCsv::DateText(double days)
{
    // Values that are not finite or are beyond three million days come back as a readable message
    // rather than being converted to a date.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return QStringLiteral("invalid date %1").arg(days);
    // The whole part counts days (negative before 1899-12-30); the fraction, whatever the sign,
    // is the time of day.
    const double whole = std::trunc(days);
    qint64 day = qint64(whole);
    // For days = -1.25, whole is -1 and the fraction 0.25 gives 21600 seconds, so the result is
    // 1899-12-29 06:00:00.
    qint64 seconds = std::llround(std::fabs(days - whole) * 86400.0);
    // Rounding can reach a full day: 0.9999999 gives 86400 seconds, which becomes 1899-12-31
    // 00:00:00.
    if (seconds >= 86400) {
        seconds -= 86400;
        day += days < 0 ? -1 : 1;
    }
    const QDate date = QDate(1899, 12, 30).addDays(day);
    return QStringLiteral("%1 %2:%3:%4")
        .arg(date.toString(QStringLiteral("yyyy-MM-dd")))
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QByteArray TableCsv::HeaderLine(const JetTableReader& reader)
{
    QByteArray line;
    for (const JetColumnInfo& column : reader.Columns()) {
        if (!line.isEmpty())
            line += ',';
        line += column.Name.toUtf8();
    }
    line += '\n';
    return line;
}

bool TableCsv::NextLine(JetTableReader& reader, QByteArray& line)
{
    if (!reader.Next())
        return false;
    line.clear();
    const auto& columns = reader.Columns();
    for (int i = 0; i < int(columns.size()); ++i) {
        if (i > 0)
            line += ',';
        // A NULL leaves the cell empty between its commas.
        if (reader.IsNull(i))
            continue;
        switch (columns[size_t(i)].Type) {
        case JetType::Text:
        case JetType::Memo:
            AppendQuoted(line, reader.Text(i));
            break;
        case JetType::Bool:
        case JetType::Byte:
        case JetType::Int:
        case JetType::Long:
        case JetType::Complex:
            line += QByteArray::number(reader.Integer(i));
            break;
        case JetType::Float:
            // The value is narrowed back to float so the shortest form is taken at single
            // precision, e.g. 0.1 rather than the digits of its double widening.
            AppendFloating(line, float(reader.Number(i)));
            break;
        case JetType::Double:
            AppendFloating(line, reader.Number(i));
            break;
        case JetType::DateTime:
            line += DateText(reader.Number(i)).toUtf8();
            break;
        case JetType::Money:
        case JetType::Numeric:
            // Money and Numeric go in unquoted, as the library formats them; RepId, below, is
            // quoted.
            line += reader.LibraryText(i).toUtf8();
            break;
        case JetType::RepId:
            AppendQuoted(line, reader.LibraryText(i));
            break;
        case JetType::Binary:
        case JetType::Ole:
            line += reader.Bytes(i).toHex().toUpper();
            break;
        }
    }
    line += '\n';
    return true;
}
