/*
 * Loads a Jet 4 page usage map from its row on a data page and answers which pages it covers.
 * Read() finds the row through the page's row-offset table and copies its bytes. For a type 1 map
 * it also reads every map page the row names, so Contains(), Pages() and BitOf() later work from
 * memory without reading again. BitOf() turns a page number into the byte and mask to change on
 * disk, in the host row or on a map page. Damaged structure throws std::runtime_error.
 */
#include "logbook/JetUsageMap.h"

#include "logbook/JetBytes.h"
#include "logbook/JetPageLayout.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr int PageSize = 4096;
using JetPageLayout::RowCountAt;
constexpr int MapPageHeader = 4;

[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

using JetBytes::Get16;
using JetBytes::Get32;

bool BitSet(const QByteArray& bits, int from, quint64 index)
{
    // The bit index counts from the low bit of byte `from`: index 10 is bit 2 of byte from + 1.
    return (quint8(bits[from + int(index / 8)]) >> (index % 8)) & 1;
}

} // namespace

JetUsageMap JetUsageMap::Read(const PageReader& read, quint32 where, const QString& name)
{
    JetUsageMap map;
    map.MapName = name;
    // `where` packs page and row: 0x00012A03 means row 3 of page 0x12A.
    map.HostPage = where >> 8;
    const int row = int(where & 0xFF);
    const QByteArray page = read(map.HostPage);
    if (page.size() != PageSize || page[JetPageLayout::TypeAt] != JetPageLayout::DataPage)
        Fail(QStringLiteral("%1 should lie on page %2, which is not a data page")
                 .arg(name)
                 .arg(map.HostPage));
    const int count = Get16(page, RowCountAt);
    // Also checks that the offset table of `count` entries fits on the page before any entry of it
    // is read.
    if (row >= count || RowCountAt + 2 + 2 * count > PageSize)
        Fail(QStringLiteral("%1 is missing: page %2 has no row %3")
                 .arg(name)
                 .arg(map.HostPage)
                 .arg(row));
    // The row ends where the next row above it starts.
    map.RowStart = Get16(page, RowCountAt + 2 + 2 * row) & JetPageLayout::RowOffsetMask;
    // Rows are not stored in slot order, so the end is the nearest start above this row among all
    // slots, or the page end; starts 3000, 3500 and 2000 give the row at 3000 an end of 3500.
    int end = PageSize;
    for (int i = 0; i < count; ++i) {
        const int start = Get16(page, RowCountAt + 2 + 2 * i) & JetPageLayout::RowOffsetMask;
        if (start > map.RowStart && start < end)
            end = start;
    }
    // A start inside the header and offset table, or one with no bytes before the next row, is
    // rejected.
    if (map.RowStart < RowCountAt + 2 + 2 * count || map.RowStart >= end)
        Fail(QStringLiteral("%1 on page %2 is damaged").arg(name).arg(map.HostPage));
    map.Bytes = page.mid(map.RowStart, end - map.RowStart);
    map.Type = quint8(map.Bytes[0]);
    if (map.Type == 0) {
        if (map.Bytes.size() < 5)
            Fail(QStringLiteral("%1 on page %2 is damaged").arg(name).arg(map.HostPage));
        // Type 0 row: byte 0 the type, bytes 1 to 4 the first page covered, the bitmap from byte 5
        // on.
        map.FirstPage = Get32(map.Bytes, 1);
    } else if (map.Type == 1) {
        for (int at = 1; at + 4 <= map.Bytes.size(); at += 4) {
            const quint32 mapPage = Get32(map.Bytes, at);
            QByteArray bits;
            // A zero entry means no map page; an empty bitmap is still pushed so that MapBits
            // stays in step with MapPages.
            if (mapPage != 0) {
                const QByteArray content = read(mapPage);
                if (content.size() != PageSize ||
                    content[JetPageLayout::TypeAt] != JetPageLayout::UsageMapPage)
                    Fail(QStringLiteral("%1 names page %2 as a map page, which it is not")
                             .arg(name)
                             .arg(mapPage));
                bits = content;
            }
            map.MapPages.push_back(mapPage);
            map.MapBits.push_back(bits);
        }
    } else {
        Fail(QStringLiteral("%1 on page %2 is of an unknown type (%3)")
                 .arg(name)
                 .arg(map.HostPage)
                 .arg(map.Type));
    }
    return map;
}

bool JetUsageMap::Contains(quint32 page) const
{
    if (Type == 0) {
        // Pages outside the bitmap's range are not in the map; FirstPage 100 with a 9-byte row
        // covers pages 100 to 131.
        if (page < FirstPage || quint64(page - FirstPage) >= quint64(Bytes.size() - 5) * 8)
            return false;
        return BitSet(Bytes, 5, page - FirstPage);
    }
    // Map page `index` covers 32,736 pages from index * 32,736 on; page 40,000 is bit 7,264 of map
    // page 1.
    const size_t index = page / PagesPerMapPage;
    if (index >= MapPages.size() || MapPages[index] == 0)
        return false;
    return BitSet(MapBits[index], MapPageHeader, page % PagesPerMapPage);
}

std::vector<quint32> JetUsageMap::Pages() const
{
    std::vector<quint32> pages;
    if (Type == 0) {
        const quint64 bits = quint64(Bytes.size() - 5) * 8;
        for (quint64 i = 0; i < bits; ++i)
            if (BitSet(Bytes, 5, i))
                pages.push_back(quint32(FirstPage + i));
        return pages;
    }
    for (size_t index = 0; index < MapPages.size(); ++index) {
        if (MapPages[index] == 0)
            continue;
        for (quint32 i = 0; i < PagesPerMapPage; ++i)
            if (BitSet(MapBits[index], MapPageHeader, i))
                pages.push_back(quint32(index * PagesPerMapPage + i));
    }
    return pages;
}

JetMapBit JetUsageMap::BitOf(quint32 page) const
{
    JetMapBit bit;
    if (Type == 0) {
        const quint64 bits = quint64(Bytes.size() - 5) * 8;
        if (page < FirstPage || page - FirstPage >= bits)
            Fail(QStringLiteral("%1 covers pages %2 to %3 only; page %4 would need a new map page")
                     .arg(MapName)
                     .arg(FirstPage)
                     .arg(FirstPage + bits - 1)
                     .arg(page));
        bit.Page = HostPage;
        // The offset is on the host page, so it adds the row's start to the bitmap's place within
        // the row.
        bit.Offset = RowStart + 5 + int((page - FirstPage) / 8);
        bit.Mask = quint8(1 << ((page - FirstPage) % 8));
        return bit;
    }
    const size_t index = page / PagesPerMapPage;
    if (index >= MapPages.size() || MapPages[index] == 0)
        Fail(QStringLiteral("%1 has no map page for pages %2 to %3; page %4 would need a new map "
                            "page")
                 .arg(MapName)
                 .arg(quint64(index) * PagesPerMapPage)
                 .arg(quint64(index + 1) * PagesPerMapPage - 1)
                 .arg(page));
    bit.Page = MapPages[index];
    // The map page's 4-byte header comes first; page 32,745 falls on byte 5 of MapPages[1] with
    // mask 0x02.
    bit.Offset = MapPageHeader + int((page % PagesPerMapPage) / 8);
    bit.Mask = quint8(1 << ((page % PagesPerMapPage) % 8));
    return bit;
}
