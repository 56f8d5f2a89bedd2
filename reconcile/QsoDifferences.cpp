#include "reconcile/QsoDifferences.h"

#include "reconcile/ModeGroup.h"

#include <cmath>

namespace {

bool Same(const std::optional<QString>& text, const QString& other)
{
    return text && text->trimmed().compare(other.trimmed(), Qt::CaseInsensitive) == 0;
}

QString Text(const std::optional<QString>& text)
{
    return text ? text->trimmed() : QString();
}

qint64 DayNumber(double days)
{
    return qint64(std::floor(days));
}

QString TimeWords(const CreditFacts& credit, double begin)
{
    if (begin >= credit.WindowStart && begin <= credit.WindowEnd)
        return {};
    if (credit.Paper) {
        const qint64 days = DayNumber(begin) - DayNumber(credit.Begin);
        if (days == 0)
            return {};
        return QStringLiteral("begins %1 %2")
            .arg(TimeSpanWords(std::abs(days) * 1440),
                 days > 0 ? QStringLiteral("later") : QStringLiteral("earlier"));
    }
    const qint64 minutes = std::llround((begin - credit.Begin) * 1440.0);
    return QStringLiteral("begins %1 %2")
        .arg(TimeSpanWords(std::abs(minutes)),
             minutes > 0 ? QStringLiteral("later") : QStringLiteral("earlier"));
}

} // namespace

QString TimeSpanWords(qint64 minutes)
{
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    if (minutes < 1440) {
        const qint64 rest = minutes % 60;
        return rest == 0 ? QStringLiteral("%1 h").arg(minutes / 60)
                         : QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(rest);
    }
    const qint64 days = (minutes + 720) / 1440;
    return days == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(days);
}

QStringList QsoDifferences(const CreditFacts& credit, const LogbookQso& qso, const QString& ownCall)
{
    QStringList words;
    if (!Same(qso.Call, credit.Call))
        words << (qso.Call ? QStringLiteral("call %1 in the log").arg(Text(qso.Call))
                           : QStringLiteral("no call in the log"));
    if (!Same(qso.Band, credit.Band))
        words << (qso.Band ? QStringLiteral("band %1 in the log").arg(Text(qso.Band))
                           : QStringLiteral("no band in the log"));
    if (!Same(qso.Mode, credit.Mode)) {
        if (!qso.Mode)
            words << QStringLiteral("no mode in the log");
        else if (ModeGroup(*qso.Mode) == ModeGroup(credit.Mode))
            words << QStringLiteral("mode %1 in the credit, %2 in the log")
                         .arg(credit.Mode, Text(qso.Mode));
        else
            words << QStringLiteral("mode %1 in the credit, %2 in the log (mode group %3, not %4)")
                         .arg(credit.Mode, Text(qso.Mode), ModeGroup(*qso.Mode),
                              ModeGroup(credit.Mode));
    }
    if (!qso.QsoBegin || std::isnan(*qso.QsoBegin)) {
        words << QStringLiteral("no begin time in the log");
    } else if (const QString time = TimeWords(credit, *qso.QsoBegin); !time.isEmpty()) {
        words << time;
    }
    // A log without the entity says nothing about it: only another entity is named.
    if (credit.Dxcc && qso.Dxcc && qso.Dxcc != credit.Dxcc)
        words << QStringLiteral("DXCC %1 in the log").arg(*qso.Dxcc);
    if (!ownCall.isEmpty() && qso.StationCallsign && !qso.StationCallsign->trimmed().isEmpty() &&
        !Same(qso.StationCallsign, ownCall))
        words << QStringLiteral("station callsign %1 in the log").arg(Text(qso.StationCallsign));
    return words;
}
