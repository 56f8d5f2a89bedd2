/*
 * Builds the words for what separates a credit from a logbook QSO. QsoDifferences checks call,
 * band, mode, begin time, DXCC and station callsign in that order, and adds one phrase for each
 * that differs. TimeWords and TimeSpanWords turn a time gap into "begins ... later/earlier". Text
 * fields compare trimmed and case-insensitive, so "w1aw " equals "W1AW".
 */
#include "reconcile/QsoDifferences.h"

#include "reconcile/ModeGroup.h"

#include <cmath>

namespace {

constexpr qint64 SecondsPerMinute = 60;
constexpr qint64 SecondsPerHour = 3600;
constexpr qint64 SecondsPerDay = 86400;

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

// "begins 30 s earlier": any difference to the second for a LoTW credit, a day's for a card
// credit (which has no time of day).
QString TimeWords(const CreditFacts& credit, double begin)
{
    qint64 seconds = 0;
    // Only day numbers count for a card credit: begin 45000.9 against credit 45001.1 gives -86400
    // s, "begins 1 day earlier".
    if (credit.Paper)
        seconds = (DayNumber(begin) - DayNumber(credit.Begin)) * SecondsPerDay;
    else
        seconds = std::llround((begin - credit.Begin) * SecondsPerDay);
    // Within the same second (or the same day for a card) no phrase is added.
    if (seconds == 0)
        return {};
    return QStringLiteral("begins %1 %2")
        .arg(TimeSpanWords(std::abs(seconds)),
             seconds > 0 ? QStringLiteral("later") : QStringLiteral("earlier"));
}

} // namespace

QString TimeSpanWords(qint64 seconds)
{
    if (seconds >= SecondsPerDay) {
        // Rounds to the nearest day: 129600 s (1.5 days) gives (129600 + 43200) / 86400 = 2 days.
        const qint64 days = (seconds + SecondsPerDay / 2) / SecondsPerDay;
        return days == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(days);
    }
    QStringList parts;
    if (seconds >= SecondsPerHour)
        parts << QStringLiteral("%1 h").arg(seconds / SecondsPerHour);
    if (seconds % SecondsPerHour >= SecondsPerMinute)
        parts << QStringLiteral("%1 min").arg(seconds % SecondsPerHour / SecondsPerMinute);
    // Zero still gives "0 s" instead of empty text; 7510 s gives "2 h 5 min 10 s" and 7200 s just
    // "2 h".
    if (seconds % SecondsPerMinute != 0 || seconds == 0)
        parts << QStringLiteral("%1 s").arg(seconds % SecondsPerMinute);
    return parts.join(u' ');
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
    // The station callsign is named only when an expected call is given and the log's own is not
    // blank.
    if (!ownCall.isEmpty() && qso.StationCallsign && !qso.StationCallsign->trimmed().isEmpty() &&
        !Same(qso.StationCallsign, ownCall))
        words << QStringLiteral("station callsign %1 in the log").arg(Text(qso.StationCallsign));
    return words;
}
