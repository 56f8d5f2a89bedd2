#pragma once

#include "SampleCredit.h"

#include <QByteArray>
#include <QList>
#include <QMap>

// The accounts of the sample server and the QSOs of each.
//
// Text form, UTF-8, one QSO a line, fields separated by "|" and trimmed; "#" starts a comment
// line; "[CALL]" starts the section of an account:
//
//   [K1ABC]
//   1001 | W1AW | 2023-01-15 00:00:00 | 20M | SSB (PHONE) | UNITED STATES (291) | LoTW
//
// Fields: qso number, worked call, date and time (or the date alone), band, mode, DXCC
// entity, confirmation ("LoTW", "QSL" for a paper card, "none" for a QSO that is listed but
// not credited), and optionally the award ids that list it, separated by blanks. Without
// award ids the QSO is listed in DXCC-M and in the mode, band and Challenge awards that its
// mode group and band give.
class CreditDataSet
{
public:
    // Throws std::runtime_error naming the line of the first fault.
    static CreditDataSet Parse(const QByteArray& text);
    // count made-up QSOs for one account, numbered from 100001.
    static CreditDataSet Generate(const QByteArray& account, int count);

    // The QSOs of an account (compared ignoring case), in the order of the text.
    QList<SampleCredit> Credits(const QByteArray& account) const;
    // The QSO of that number in the account; null when there is none.
    const SampleCredit* Find(const QByteArray& account, const QByteArray& id) const;

private:
    void Add(const QByteArray& account, const SampleCredit& credit);

    QMap<QByteArray, QList<SampleCredit>> accounts; // key: account in upper case
};
