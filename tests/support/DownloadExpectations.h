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

// How the log names each credit of K1ABC's credit file, by call, in the order of the file.
inline QByteArrayList K1abcCreditTexts()
{
    return {"W1AW 2023-01-15 20M SSB DXCC 291 LoTW",   "G4'XYZ 2022-12-31 17M FT8 DXCC 223 LoTW",
            "SP9XYZ 2020-02-02 80M SSB DXCC 269 card", "PY2AAA 2017-10-10 10M SSB DXCC 108 card",
            "VK9XZZ 2022-08-08 6M CW DXCC 189 LoTW",   "XE1ZZZ 2022-03-03 2M FM DXCC 50 LoTW",
            "ZS1ZZZ 2021-04-04 30M CW DXCC 462 LoTW"};
}

// The lines after "Saving ADIF..." of a download whose credits (as the log names them) are all
// new against the credit file it replaced.
inline QByteArrayList AllNewTexts(const QByteArrayList& credits)
{
    QByteArrayList texts{credits.size() == 1
                             ? QByteArray("1 credit is new since the last download:")
                             : QByteArray::number(credits.size()) +
                                   " credits are new since the last download:"};
    for (const QByteArray& credit : credits)
        texts << "    " + credit;
    return texts;
}
