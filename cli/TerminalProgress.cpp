/*
 * Builds the progress line: position and maximum always, then from one second of elapsed time on
 * the rate and, while pages remain, the time left.
 */
#include "cli/TerminalProgress.h"

namespace {

// M:SS below an hour, H:MM:SS from an hour on: 90 gives "1:30", 3725 gives "1:02:05".
QByteArray Duration(qint64 seconds)
{
    const QByteArray ss = QByteArray::number(seconds % 60).rightJustified(2, '0');
    if (seconds < 3600)
        return QByteArray::number(seconds / 60) + ':' + ss;
    const QByteArray mm = QByteArray::number(seconds / 60 % 60).rightJustified(2, '0');
    return QByteArray::number(seconds / 3600) + ':' + mm + ':' + ss;
}

} // namespace

QByteArray TerminalProgressLine(int position, int maximum, qint64 elapsedMs)
{
    QByteArray line =
        "Detail pages: " + QByteArray::number(position) + '/' + QByteArray::number(maximum);
    if (position <= 0 || elapsedMs < 1000)
        return line;
    const double rate = position * 1000.0 / elapsedMs;
    line += "  " + QByteArray::number(rate, 'f', 1) + "/s";
    // 120 of 480 pages in 30000 ms gives 4.0/s and (480 - 120) / 4 = 90 s, "1:30"; adding 0.5
    // rounds to the nearest second.
    const qint64 left = qint64((maximum - position) / rate + 0.5);
    if (position < maximum)
        line += "  " + Duration(left) + " left";
    return line;
}
