#include "reconcile/MismatchReport.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTime>

#include <cmath>

namespace {

constexpr int NearestShown = 3;

QString Field(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString DateText(double days)
{
    return QDate(1899, 12, 30).addDays(qint64(std::floor(days))).toString(Qt::ISODate);
}

QString TimeText(double days)
{
    const qint64 seconds = std::llround((days - std::floor(days)) * 86400.0);
    return seconds >= 86400
               ? QStringLiteral("24:00:00")
               : QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("HH:mm:ss"));
}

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
    QStringList header = {"line", "finding", "call", "date",         "time",
                          "band", "mode",    "DXCC", "confirmed by", "logbook row"};
    for (int i = 1; i <= NearestShown; ++i)
        for (const char* part :
             {"QSO number", "call", "begin", "band", "mode", "DXCC", "differences"})
            header << QStringLiteral("QSO %1 %2").arg(i).arg(QString::fromLatin1(part));
    return header;
}

} // namespace

QString MismatchReport::PathFor(const QString& creditFile)
{
    const QFileInfo info(creditFile);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-mismatches.csv"));
}

void MismatchReport::AddCredit(
    const QString& finding, const CreditFacts& credit,
    const std::vector<std::pair<const LogbookQso*, QStringList>>& nearest)
{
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
    for (const auto& [qso, differences] : nearest) {
        const bool timed = qso->QsoBegin && !std::isnan(*qso->QsoBegin);
        row << Number(qso->Number) << Text(qso->Call)
            << (timed ? DateText(*qso->QsoBegin) + u' ' + TimeText(*qso->QsoBegin) : QString())
            << Text(qso->Band) << Text(qso->Mode) << Number(qso->Dxcc)
            << (differences.isEmpty() ? QStringLiteral("nothing differs")
                                      : differences.join(QStringLiteral("; ")));
    }
    rows << row;
    ++creditRows;
}

void MismatchReport::AddUnreadable(const JetRowAddress& address)
{
    QStringList row(10);
    row[1] = QStringLiteral("wrn: Could not be read");
    row[9] = QStringLiteral("page %1, row %2").arg(address.Page).arg(address.Row);
    rows << row;
}

QByteArray MismatchReport::Csv() const
{
    const QStringList header = Header();
    QString text;
    const auto line = [&](const QStringList& cells) {
        for (qsizetype i = 0; i < header.size(); ++i) {
            if (i > 0)
                text += u',';
            text += Field(cells.value(i));
        }
        text += QStringLiteral("\r\n");
    };
    line(header);
    for (const QStringList& row : rows)
        line(row);
    return text.toUtf8();
}
