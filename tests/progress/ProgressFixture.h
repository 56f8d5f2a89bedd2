#pragma once

#include "../plan/PlanFixture.h"

#include <QByteArrayList>

// The files of the progress tests: the plan tests' logbook (see PlanFixture.h) with three more
// rows given an entity, and a credit file made for the matrix.
//
// QSO  call      band mode  confirmed  DXCCID  what it shows
// 10   G4'XYZ    17m  FT8   -          81      worked, of a deleted entity
// 20   9A1A      20m  RTTY  -          497     worked only
// 21   N0CALL    -    -     -          0       ADIF's "no entity": counted in a warning
//
// Credit line  entity  what it shows
//  2  QSO 1    291     LoTW credit of a QSO; QSOs 3, 6 and 7 stay confirmed on other slots
//  3  QSO 17   339     LoTW credit, Digital
//  4  QSO 23   29      LoTW credit of a satellite QSO: Satellite credited
//  5  -        81      card credit of a deleted entity, beside its worked QSO 10
//  6  -        246     an entity only the credit file has
//  7  -        0       no entity: counted in a warning
//  8  -                no credit: a line that cannot be read
namespace ProgressFixture {

inline QByteArray Credit(const QByteArray& call, const QByteArray& date, const QByteArray& time,
                         const QByteArray& band, const QByteArray& mode, const QByteArray& dxcc,
                         bool card = false)
{
    const auto field = [](const QByteArray& name, const QByteArray& value) {
        return "<" + name + ":" + QByteArray::number(value.size()) + ">" + value;
    };
    return field("CALL", call) + field("QSO_DATE", date) + field("TIME_ON", time) +
           field("BAND", band) + field("MODE", mode) + field("DXCC", dxcc) +
           field(card ? "QSL_RCVD" : "LOTW_QSL_RCVD", "V") + "<CREDIT_GRANTED:4>DXCC<EOR>";
}

inline const QByteArrayList& CreditLines()
{
    static const QByteArrayList lines = {
        "<EOH>",
        Credit("W1AW", "20230115", "000000", "20M", "SSB", "291"),
        Credit("JA1ABC", "20191111", "111100", "20M", "FT8", "339"),
        Credit("EA8/G3ABC", "20230115", "143000", "2M", "FM", "29"),
        Credit("DL1XX", "19700101", "120000", "80M", "CW", "81", true),
        Credit("1A0KM", "20200101", "000000", "20M", "SSB", "246"),
        Credit("MM0XXX/MM", "20200101", "000000", "20M", "SSB", "0"),
        "<CALL:4>W1AW<EOR>",
    };
    return lines;
}

// Makes the logbook in dir as plan.mdb and returns its path.
inline QString MakeLogbook(const QTemporaryDir& dir)
{
    const QString path = PlanFixture::Make(dir);
    for (const auto& [qso, entity] : std::map<int, qint32>{{10, 81}, {20, 497}, {21, 0}})
        PlanFixture::SetLong(path, QStringLiteral("DXCCID"), qso, entity);
    return path;
}

// Makes the credit file in dir as credits.adi and returns its path.
inline QString MakeCredits(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("credits.adi"));
    WriteAll(path, CreditLines().join("\r\n") + "\r\n");
    return path;
}

} // namespace ProgressFixture
