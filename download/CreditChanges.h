#pragma once

#include <QByteArray>
#include <QByteArrayList>

// What a download changed against the credit file it replaces, the two compared as sets of
// record lines (every line after the header): the credits that are new, in the order of the new
// file, and those of the older file that the new one lacks, in the order of the older file.
class CreditChanges
{
public:
    static CreditChanges Between(const QByteArrayList& older, const QByteArrayList& newer);

    const QByteArrayList& New() const { return added; }
    const QByteArrayList& Missing() const { return missing; }

    // The log lines that tell both: a line of what is new (or that nothing is), one line per
    // new credit, then, when credits went missing, a line of those and one line per credit;
    // each list shows at most MaxListed credits and then how many more there are.
    QByteArrayList LogLines() const;

    // One credit as the log names it: call, date, band, mode, "DXCC" and the entity number,
    // "LoTW" or "card" ("W1AW 2004-05-06 20M CW DXCC 291 LoTW"); a line that holds none of
    // these fields is shown itself, cut short.
    static QByteArray Describe(const QByteArray& record);

    static constexpr int MaxListed = 50;

private:
    QByteArrayList added;
    QByteArrayList missing;
};
