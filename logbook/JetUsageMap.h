#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

// Where the bit that stands for one page lies: the page that holds it, the byte on that page and
// the bit's mask.
struct JetMapBit
{
    quint32 Page = 0;
    int Offset = 0;
    quint8 Mask = 0;
};

// A page usage map of a Jet 4 database: the pages a table owns, those of them with free space,
// or (page 1) the free pages of the file. The map is a row of a data page: type 0 holds the first
// page it covers and a bitmap; type 1 holds the numbers of up to 17 map pages (type 0x05), each
// a bitmap of 32,736 pages from a multiple of that number on. A bit set means the page is in the
// map.
class JetUsageMap
{
public:
    using PageReader = std::function<QByteArray(quint32 page)>;

    // Reads the map held by row (where & 0xFF) of page (where >> 8), as a table definition names
    // it. `name` describes the map in messages ("the free-space map of table QSOs").
    static JetUsageMap Read(const PageReader& read, quint32 where, const QString& name);

    const QString& Name() const { return MapName; }
    bool Contains(quint32 page) const;
    std::vector<quint32> Pages() const; // ascending
    // The bit of `page`. Throws when the map does not reach that page: a type 0 map whose range
    // ends before it, or a type 1 map without the map page for it. Both would need a new map
    // page, which is not made here.
    JetMapBit BitOf(quint32 page) const;

private:
    static constexpr quint32 PagesPerMapPage = (4096 - 4) * 8;

    QString MapName;
    int Type = 0;
    quint32 HostPage = 0;
    int RowStart = 0;
    QByteArray Bytes;                // the map's row
    quint32 FirstPage = 0;           // type 0
    std::vector<quint32> MapPages;   // type 1: 0 where there is none
    std::vector<QByteArray> MapBits; // type 1: each map page's bitmap
};
