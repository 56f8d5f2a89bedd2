#pragma once

#include "../logbook/LogbookFixtures.h"

#include "logbook/JetPageWriter.h"
#include "logbook/JetRowCodec.h"
#include "logbook/JetTableReader.h"

#include <QFile>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <stdexcept>

// The logbook of the plan tests: a copy of small-v2000.mdb whose rows are made to hold confirmed
// QSOs, changed with the page writer (text cells) and, for DXCCID, by putting the number in the
// row's fixed area and setting its bit in the null mask (the fixture's rows keep room for every
// fixed column). The tests read it back with mdb-export.
//
// QSO  call         band mode  confirmed       DXCCID  what it shows
//  1   W1AW         20m  SSB   -               291     matched by credit line 2
//  3   W1AW         20m  SSB   LoTW            291     confirmed, on slots credit line 2 fills
//  4   W1AW         20m  SSB   LoTW            NULL    no entity: counted in a warning
//  6   W1AW         20m  CW    LoTW            291     a new mode slot
//  7   W1AW         40m  SSB   card            291     new band and Challenge slots
//  9   W1AW         20m  SSB   LoTW            1       linked by hand to credit line 4
// 11   DL/W1ABC     15m  CW    card (earlier)  230     on one slot with QSO 12
// 12   W1ABC/MM     15m  CW    LoTW            230     chosen over the earlier card
// 14   K1'TEST/QRP  20m  SSB   "V" and LoTW    170     credited already: never suggested
// 15   DL1ABC       40m  CW    LoTW            230     a new entity, earliest of three
// 16   SP9XYZ       80m  SSB   card            NULL    no entity: counted in a warning
// 17   JA1ABC       20m  FT8   LoTW            339     matched by credit line 3
// 18   UA3ABC       20m  SSB   "R"             54      requested only: no confirmation
// 19   PY2AAA       10m  SSTV  LoTW            108     an image mode: Mixed, Phone, 10 m
// 23   EA8/G3ABC    2m   FM    LoTW, SAT       29      a satellite QSO
// The other rows hold no "Y".
namespace PlanFixture {

struct Change
{
    int Qso;
    const char* Column;
    const char* Value;
};

inline const std::vector<Change>& TextChanges()
{
    static const std::vector<Change> changes = {
        {1, "APP_DXKeeper_LotW_QSL_RCVD", "N"},
        {3, "APP_DXKeeper_LotW_QSL_RCVD", "Y"},
        {6, "APP_DXKeeper_LotW_QSL_RCVD", "Y"},
        {6, "Country", "United States of America"},
        {7, "QSL_Rcvd", "Y"},
        {7, "Country", "United States of America"},
        {9, "APP_DXKeeper_LotW_QSL_RCVD", "Y"},
        {9, "Country", "Canada"},
        {11, "QSL_Rcvd", "Y"},
        {11, "Country", "Fed. Rep. of Germany"},
        {12, "APP_DXKeeper_LotW_QSL_RCVD", "Y"},
        {12, "Country", "Fed. Rep. of Germany"},
        {14, "QSL_Rcvd", "V"},
        {14, "APP_DXKeeper_LotW_QSL_RCVD", "Y"},
        {15, "APP_DXKeeper_LotW_QSL_RCVD", "Y"},
        {16, "QSL_Rcvd", "Y"},
        {17, "APP_DXKeeper_LotW_QSL_RCVD", "Y"},
        {19, "Mode", "SSTV"},
        {19, "APP_DXKeeper_LotW_QSL_RCVD", "Y"},
        {19, "Country", "Brazil"},
        {23, "Band", "2m"},
        {23, "Mode", "FM"},
        {23, "APP_DXKeeper_LotW_QSL_RCVD", "Y"},
        {23, "Propagation", "SAT"},
        {23, "Country", "Canary Islands"},
    };
    return changes;
}

inline const std::map<int, qint32>& Entities()
{
    static const std::map<int, qint32> entities = {{3, 291},  {6, 291},  {7, 291},  {9, 1},
                                                   {11, 230}, {12, 230}, {14, 170}, {15, 230},
                                                   {17, 339}, {18, 54},  {19, 108}, {23, 29}};
    return entities;
}

// The place of each QSO's data, by QSO_Number.
inline QMap<int, std::pair<quint32, int>> Places(const QString& path)
{
    QMap<int, std::pair<quint32, int>> places;
    for (const LogbookQso& qso : ReadLogbookQsos(path))
        if (qso.Number)
            places.insert(int(*qso.Number), {qso.Page, qso.Row});
    return places;
}

inline void SetLong(const QString& path, const QString& column, int qso, qint32 value)
{
    const JetTableInfo table = JetTableReader(path, QStringLiteral("QSOs")).Table();
    const JetColumnInfo* info = table.Find(column);
    if (!info || !info->IsFixed || info->Size != 4)
        throw std::runtime_error("no 4-byte fixed column " + column.toStdString());
    const auto [page, row] = Places(path).value(qso);
    QByteArray bytes = ReadAll(path);
    const qsizetype pageStart = qsizetype(page) * JetPageSize;
    QByteArray data = bytes.mid(pageStart, JetPageSize);
    const JetRowCodec codec(table);
    const JetDataPage layout = codec.DecodePage(data, page);
    const JetRowSlot& slot = layout.Rows.at(size_t(row));
    const int stored = codec.StoredColumnCount(data, layout, row);
    if (info->ColNum >= stored)
        throw std::runtime_error("the row was stored before the column existed");
    for (int i = 0; i < 4; ++i)
        data[slot.Start + 2 + info->FixedOffset + i] = char(quint32(value) >> (8 * i) & 0xFF);
    const int maskStart = slot.End - (stored + 7) / 8;
    data[maskStart + info->ColNum / 8] =
        char(data[maskStart + info->ColNum / 8] | 1 << (info->ColNum % 8));
    bytes.replace(pageStart, JetPageSize, data);
    WriteAll(path, bytes);
}

// Makes the logbook in dir as plan.mdb and returns its path.
inline QString Make(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("plan.mdb"));
    QFile::remove(path);
    if (!QFile::copy(FixturePath(QStringLiteral("small-v2000.mdb")), path))
        qFatal("cannot copy the fixture");
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    {
        const auto places = Places(path);
        JetPageWriter writer(path, QStringLiteral("QSOs"),
                             {QStringLiteral("Band"), QStringLiteral("Mode"),
                              QStringLiteral("QSL_Rcvd"),
                              QStringLiteral("APP_DXKeeper_LotW_QSL_RCVD"),
                              QStringLiteral("Country"), QStringLiteral("Propagation")});
        for (const Change& change : TextChanges()) {
            const auto [page, row] = places.value(change.Qso);
            writer.SetText(page, row, QString::fromLatin1(change.Column),
                           QString::fromLatin1(change.Value), {});
        }
        writer.Flush();
    }
    for (const auto& [qso, entity] : Entities())
        SetLong(path, QStringLiteral("DXCCID"), qso, entity);
    return path;
}

} // namespace PlanFixture
