#pragma once

#include "lotw/AwardIds.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QMap>
#include <QStringList>

// The log texts of a download, as the tests expect them, and how the pane shows them.

// The pane's lines for a series of logged texts: every "\r" starts a new line.
inline QStringList PaneLines(const QByteArrayList& texts)
{
    QStringList lines;
    for (const QByteArray& text : texts)
        for (const QByteArray& line : text.split('\r'))
            lines << QString::fromLatin1(line);
    return lines;
}

inline QByteArrayList LoggedInTexts()
{
    return {"Logging in to LotW...", "Logged in.", "\rDownloading credit lists"};
}

// "  <award id>" for the first count awards, each followed by the texts given for it.
inline QByteArrayList ListTexts(const QMap<QByteArray, QByteArrayList>& after = {}, int count = 17)
{
    QByteArrayList texts;
    for (int i = 0; i < count; ++i) {
        texts << QByteArray("  ") + AwardIds[i];
        texts << after.value(AwardIds[i]);
    }
    return texts;
}

inline QByteArray FoundText(int count)
{
    return "\r" + QByteArray::number(count) + " credits found.\r\r";
}

// The address of each award's credit list on the server, in reading order.
inline QByteArrayList CreditListTargets()
{
    QByteArrayList targets;
    for (const char* id : AwardIds)
        targets << QByteArray(
                       "/lotwuser/accountcredits?awg_id=DXCC&ac_acct=1&ac_view=allc&aw_id=") +
                       id + "&ac_order=1";
    return targets;
}

// 1, 2, ... count, then 0: the progress bar through count detail pages and the end.
inline QList<int> ProgressThrough(int count)
{
    QList<int> values;
    for (int i = 1; i <= count; ++i)
        values << i;
    if (count > 0)
        values << 0;
    return values;
}
