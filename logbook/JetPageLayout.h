#pragma once

#include <QtGlobal>

// The header of a Jet 4 page: its type at 0; on a data page the free-space count at 2, the
// table definition's page at 4, the row count at 12 and then one 2-byte offset a row, whose top
// three bits are the row's flags (JetRowFlag).
namespace JetPageLayout {

enum Type : quint8
{
    DataPage = 0x01,
    TableDefinitionPage = 0x02,
    UsageMapPage = 0x05
};

constexpr int TypeAt = 0;
constexpr int FreeSpaceAt = 2;
constexpr int TdefAt = 4;
constexpr int RowCountAt = 12;
constexpr int RowOffsetsAt = 14; // also the size of a data page's header
constexpr quint16 RowOffsetMask = 0x1FFF;

} // namespace JetPageLayout
