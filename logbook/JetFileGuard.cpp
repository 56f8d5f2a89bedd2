/*
 * Validates a Jet or ACE database file before libmdb reads it. CheckFile inspects only the header
 * and the size. An instance built on an open MdbHandle then checks page chains and usage maps page
 * by page through libmdb's second page buffer. Each failure throws std::runtime_error with a text
 * for the user that tells a file that is not a database from a damaged one.
 */
#include "logbook/JetFileGuard.h"

#include "logbook/JetBytes.h"
#include "logbook/JetPageLayout.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <unordered_set>

namespace {

[[noreturn]] void Fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

using JetBytes::Get16;
using JetBytes::Get32;

// The first bytes of every Jet and ACE file, up to its version byte.
constexpr int HeadSize = 0x18;
// The four leading bytes plus the fifteen-letter engine name, without the literal's closing NUL.
constexpr int MagicSize = 19;
constexpr int VersionAt = 0x14;
// How much of a text file's first line an error quotes.
constexpr int QuotedText = 40;

// What a file that is no Access database begins with, in a user's words.
QString WhatFileHolds(QFile& file, const QByteArray& head)
{
    if (head.isEmpty())
        return QStringLiteral("the file is empty");
    // Reached only when the header is shorter than HeadSize or its magic does not match; a short
    // file is described by its length.
    if (head.size() < HeadSize)
        return head.size() == 1 ? QStringLiteral("the file is only 1 byte long")
                                : QStringLiteral("the file is only %1 bytes long").arg(head.size());
    if (head.startsWith("PK\x03\x04"))
        return QStringLiteral("it is a ZIP archive; unpack the logbook from it first");
    // The read position stands after the header, so the quote starts over from byte 0.
    file.seek(0);
    const QByteArray start = file.read(QuotedText);
    // Only printable ASCII, tabs and line breaks count as text; any other byte marks the file as
    // binary.
    const bool text = std::all_of(start.begin(), start.end(), [](char c) {
        return c == '\t' || c == '\r' || c == '\n' || (c >= ' ' && c < 0x7f);
    });
    if (text) {
        // The quote stops at the first line break, so only the first line appears.
        const auto end =
            std::find_if(start.begin(), start.end(), [](char c) { return c == '\r' || c == '\n'; });
        return QStringLiteral("it is a text file, beginning with \"%1\"")
            .arg(QString::fromLatin1(start.first(end - start.begin())));
    }
    return QStringLiteral("it does not begin as an Access database begins");
}

} // namespace

void JetFileGuard::Damaged(const QString& path, const QString& what)
{
    Fail(QStringLiteral("The logbook %1 is damaged: %2").arg(path, what));
}

void JetFileGuard::NotALogbook(const QString& path, const QString& found)
{
    Fail(QStringLiteral("%1 is not a DXKeeper logbook (an Access .mdb file): %2").arg(path, found));
}

quint32 JetFileGuard::CheckFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        Fail(QStringLiteral("The logbook %1 does not exist").arg(path));
    if (!info.isFile())
        NotALogbook(path, info.isDir() ? QStringLiteral("it is a folder")
                                       : QStringLiteral("it is not a file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("Cannot open the logbook %1: %2").arg(path, file.errorString()));
    const QByteArray head = file.read(HeadSize);
    static const char jetMagic[] = "\x00\x01\x00\x00Standard Jet DB";
    static const char aceMagic[] = "\x00\x01\x00\x00Standard ACE DB";
    if (head.size() < HeadSize || (std::memcmp(head.constData(), jetMagic, MagicSize) != 0 &&
                                   std::memcmp(head.constData(), aceMagic, MagicSize) != 0))
        NotALogbook(path, WhatFileHolds(file, head));
    // The version byte sits just after the magic; values up to MDB_VER_ACCDB_2019 are accepted.
    const int version = static_cast<unsigned char>(head[VersionAt]);
    if (version > MDB_VER_ACCDB_2019)
        NotALogbook(path, QStringLiteral("it is an Access database of a version this program "
                                         "does not know (%1)")
                              .arg(version));
    // Jet 3 files use 2048-byte pages and later versions 4096. A 12288-byte file of a later
    // version thus has 3 pages, the fewest accepted.
    const qint64 pageSize = version == MDB_VER_JET3 ? 2048 : 4096;
    const qint64 size = info.size();
    if (size % pageSize != 0)
        Damaged(path, QStringLiteral("its size is not a whole number of pages"));
    if (size / pageSize < 3)
        Damaged(path, QStringLiteral("it is too short"));
    // Caps the count so that it fits a signed 32-bit page number; PageCount then bounds every page
    // check.
    if (size / pageSize > 0x7fffffff)
        Damaged(path, QStringLiteral("it is too large"));
    return quint32(size / pageSize);
}

const unsigned char* JetFileGuard::ReadPage(quint32 page, const QString& what) const
{
    // Page 0 holds the file header, never a table's definition or data, so it is treated as
    // outside.
    if (page == 0 || page >= PageCount)
        Damaged(Path, QStringLiteral("%1 names page %2, outside the file").arg(what).arg(page));
    // A read shorter than a page means the page could not be fetched whole.
    if (mdb_read_alt_pg(Mdb, page) != Mdb->fmt->pg_size)
        Damaged(Path, QStringLiteral("page %1 cannot be read").arg(page));
    // The buffer is shared, so callers must take what they need from it before the next ReadPage.
    return Mdb->alt_pg_buf;
}

// A table definition may continue on further pages, each naming the next; libmdb follows that
// chain wherever it points.
void JetFileGuard::CheckDefinitionPages(quint32 tdefPage) const
{
    // Remembers the pages visited, so a chain that returns to an earlier page fails instead of
    // looping.
    std::unordered_set<quint32> seen;
    quint32 page = tdefPage;
    while (page != 0) {
        const unsigned char* buf = ReadPage(page, QStringLiteral("a table definition"));
        if (buf[0] != MDB_PAGE_TABLE)
            Damaged(Path, QStringLiteral("page %1 is not a table definition").arg(page));
        if (!seen.insert(page).second)
            Damaged(Path,
                    QStringLiteral("the definition on page %1 runs in a circle").arg(tdefPage));
        // Offset 4 names the next continuation page, and 0 ends the chain.
        page = Get32(buf + 4);
    }
}

// libmdb finds a table's data pages through its usage map and ends the scan quietly at the
// first one it cannot read, as if the table ended there; a page outside the file is damage.
// The table definition names the row that holds the map.
void JetFileGuard::CheckUsageMap(quint32 tdefPage, const QString& tableName) const
{
    const QString what = QStringLiteral("the definition of table %1").arg(tableName);
    // The value is taken from the definition page at once, because reading the map's page next
    // reuses the same buffer.
    const quint32 pageRow = Get32(ReadPage(tdefPage, what) + Mdb->fmt->tab_usage_map_offset);
    const int rowCountAt = Mdb->fmt->row_count_offset;
    const int pageSize = int(Mdb->fmt->pg_size);
    // The usage-map pointer packs the page number in its upper 24 bits and the row in its low
    // byte: 0x00012A03 is row 3 on page 0x12A.
    const unsigned char* page = ReadPage(pageRow >> 8, what);
    const int row = int(pageRow & 0xff);
    if (row >= Get16(page + rowCountAt))
        Damaged(Path, QStringLiteral("the usage map of table %1 is missing").arg(tableName));
    // Row offsets follow the row count, two bytes each. A row ends where the previous row begins,
    // and row 0 ends at the page's end, so row 2 spans from entry 2 up to entry 1.
    const int start = Get16(page + rowCountAt + 2 + 2 * row) & JetPageLayout::RowOffsetMask;
    const int end =
        row == 0 ? pageSize : Get16(page + rowCountAt + 2 * row) & JetPageLayout::RowOffsetMask;
    if (start >= end || end > pageSize)
        Damaged(Path, QStringLiteral("the usage map of table %1 is missing").arg(tableName));
    // The row is copied out because the map pages read below overwrite the buffer that holds it.
    CheckMapBytes(QByteArray(reinterpret_cast<const char*>(page) + start, end - start), tableName);
}

void JetFileGuard::CheckMapBytes(const QByteArray& bytes, const QString& tableName) const
{
    const auto* map = reinterpret_cast<const unsigned char*>(bytes.constData());
    const size_t size = size_t(bytes.size());
    if (size < 1)
        Damaged(Path, QStringLiteral("table %1 has no usage map").arg(tableName));
    const QString what = QStringLiteral("the usage map of table %1").arg(tableName);
    auto outside = [&](quint64 page) {
        Damaged(Path, QStringLiteral("%1 names page %2, outside the file").arg(what).arg(page));
    };
    if (map[0] == 0) {
        if (size < 5)
            return;
        // A type 0 map carries the first page number in bytes 1 to 4, then one bit per page: with
        // 9 bytes, 32 bits cover pages first to first+31.
        const quint64 first = Get32(map + 1);
        for (size_t i = 0; i < (size - 5) * 8; ++i) {
            if ((map[5 + i / 8] & (1 << (i % 8))) && first + i >= PageCount)
                outside(first + i);
        }
    } else if (map[0] == 1) {
        // Each entry names a map page whose bits stand for the following pages of the file.
        const quint64 pagesPerMapPage = quint64(Mdb->fmt->pg_size - 4) * 8;
        // Each four-byte entry after the type byte covers the next pagesPerMapPage pages, 32736
        // for 4096-byte pages; a zero entry means none of those pages are used.
        for (size_t index = 0; index < (size - 1) / 4; ++index) {
            const quint32 mapPage = Get32(map + 1 + index * 4);
            if (mapPage == 0)
                continue;
            // Skips the map page's four-byte header; the bits follow it.
            const unsigned char* bits = ReadPage(mapPage, what) + 4;
            for (quint64 i = 0; i < pagesPerMapPage; ++i) {
                if ((bits[i / 8] & (1 << (i % 8))) && index * pagesPerMapPage + i >= PageCount)
                    outside(index * pagesPerMapPage + i);
            }
        }
    }
    // Other map types make libmdb scan every page of the file, which is safe.
}
