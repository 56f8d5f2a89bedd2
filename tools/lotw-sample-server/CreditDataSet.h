#pragma once

#include "SampleCredit.h"

#include <QByteArray>
#include <QList>
#include <QMap>

// The accounts of the sample server and the QSOs of each of their DXCC accounts.
//
// Text form, UTF-8, one QSO a line, fields separated by "|" and trimmed; "#" starts a comment
// line; "[CALL]" starts the section of an account's first DXCC account, "[CALL N]" that of its
// DXCC account N:
//
//   [K1ABC]
//   1001 | W1AW | 2023-01-15 00:00:00 | 20M | SSB (PHONE) | UNITED STATES (291) | LoTW
//   [K1ABC 2]
//   2001 | KP4AA | 2024-02-10 15:00:00 | 20M | CW (CW) | PUERTO RICO (202) | LoTW
//
// A qso number is the account's own over all its DXCC accounts.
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

    // The QSOs of an account's DXCC account (the account compared ignoring case), in the order
    // of the text.
    QList<SampleCredit> Credits(const QByteArray& account, int dxccAccount = 1) const;
    // Whether the account has that DXCC account: the first always, others when they have a
    // section.
    bool HasDxccAccount(const QByteArray& account, int dxccAccount) const;
    // The QSO of that number in any DXCC account of the account; null when there is none.
    const SampleCredit* Find(const QByteArray& account, const QByteArray& id) const;

private:
    void Add(const QByteArray& account, int dxccAccount, const SampleCredit& credit);

    // key: account in upper case, then the DXCC account
    QMap<QByteArray, QMap<int, QList<SampleCredit>>> accounts;
};
