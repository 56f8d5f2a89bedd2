/*
 * Finds and adds data pages for one Jet table. Load reads the table definition once to locate the
 * table's owned-pages and free-space maps. For each page either map names, it caches whether the
 * page is a data page of this table, its free space and its row count. FindRoom picks from that
 * cache, Unusable and Written keep it current after pages change, and AddPage appends an empty
 * page and sets its bits in the global, owned and free maps. SetBit reads each changed map back
 * before it hands the page to JetPageFile.
 */
#include "logbook/JetPageAllocator.h"

#include "logbook/JetBytes.h"
#include "logbook/JetPageFile.h"
#include "logbook/JetPageLayout.h"
#include "logbook/JetUsageMap.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

namespace {

// Jet 4 table definition: where it names its owned-pages map and its free-space map.
constexpr int OwnedMapAt = 55;
constexpr int FreeMapAt = 59;
constexpr quint32 GlobalMapAt = 1 << 8; // row 0 of page 1
// A Jet 4 database holds at most 2 GB.
constexpr quint64 MaxPages = (quint64(2) << 30) / JetPageSize;

[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

using JetBytes::Get16;
using JetBytes::Get32;

const QString GlobalName = QStringLiteral("the page map on page 1");

} // namespace

JetPageAllocator::JetPageAllocator(JetPageFile& file, const JetRowCodec& codec)
    : File(file), Codec(codec)
{
}

QString JetPageAllocator::OwnedName() const
{
    return QStringLiteral("the owned-pages map of table %1").arg(Codec.Table().Name);
}

QString JetPageAllocator::FreeName() const
{
    return QStringLiteral("the free-space map of table %1").arg(Codec.Table().Name);
}

JetUsageMap JetPageAllocator::ReadMap(quint32 where, const QString& name) const
{
    return JetUsageMap::Read([this](quint32 page) { return File.Read(page); }, where, name);
}

void JetPageAllocator::Load()
{
    // Loads only once; later calls reuse the cache, which Unusable, Written and AddPage keep
    // current.
    if (Loaded)
        return;
    const quint32 tdef = Codec.Table().TdefPage;
    const QByteArray definition = File.Read(tdef);
    if (definition[JetPageLayout::TypeAt] != JetPageLayout::TableDefinitionPage)
        Fail(QStringLiteral("page %1 is not the definition of table %2")
                 .arg(tdef)
                 .arg(Codec.Table().Name));
    OwnedAt = Get32(definition, OwnedMapAt);
    FreeAt = Get32(definition, FreeMapAt);
    const JetUsageMap owned = ReadMap(OwnedAt, OwnedName());
    const JetUsageMap free = ReadMap(FreeAt, FreeName());

    // Free-map pages come first, then owned pages not already listed, so FindRoom tries the pages
    // offered for rows before the rest.
    std::vector<quint32> pages = free.Pages();
    const std::unordered_set<quint32> inFreeMap(pages.begin(), pages.end());
    for (const quint32 page : owned.Pages())
        if (!inFreeMap.count(page))
            pages.push_back(page);
    for (const quint32 page : pages) {
        // Page 0, pages past the end of the file and pages already cached are skipped, so 0 is
        // never a candidate and can serve as FindRoom's "none".
        if (page == 0 || page >= File.PageCount() || Index.count(page))
            continue;
        // Only the page header up to the row offsets is read, which is enough for the type, owner,
        // free space and row count.
        const QByteArray header = File.ReadStart(page, JetPageLayout::RowOffsetsAt);
        Candidate c;
        c.Page = page;
        // A page of another table, or one that is not a data page, stays cached but is never
        // offered.
        c.Usable = header[JetPageLayout::TypeAt] == JetPageLayout::DataPage &&
                   Get32(header, JetPageLayout::TdefAt) == tdef;
        c.Free = Get16(header, JetPageLayout::FreeSpaceAt);
        c.Rows = Get16(header, JetPageLayout::RowCountAt);
        Index[page] = Candidates.size();
        Candidates.push_back(c);
    }
    Loaded = true;
}

quint32 JetPageAllocator::FindRoom(int rowSize, const std::vector<quint32>& exclude)
{
    Load();
    for (const Candidate& c : Candidates) {
        // A row needs its own size plus 2 bytes of free space, e.g. 122 bytes for a 120-byte row;
        // the page must also hold fewer than JetMaxRowsOnPage rows and not be in exclude. The
        // first match wins.
        if (c.Usable && c.Free >= rowSize + 2 && c.Rows < JetMaxRowsOnPage &&
            std::find(exclude.begin(), exclude.end(), c.Page) == exclude.end())
            return c.Page;
    }
    // 0 means no cached page fits.
    return 0;
}

void JetPageAllocator::Unusable(quint32 page)
{
    const auto it = Index.find(page);
    // Pages that are not in the cache are ignored.
    if (it != Index.end())
        Candidates[it->second].Usable = false;
}

void JetPageAllocator::Written(quint32 page, const QByteArray& bytes)
{
    const auto it = Index.find(page);
    // Only cached pages are updated, and only from bytes long enough to hold the header fields
    // read here.
    if (it == Index.end() || bytes.size() < JetPageLayout::RowOffsetsAt)
        return;
    Candidates[it->second].Free = Get16(bytes, JetPageLayout::FreeSpaceAt);
    Candidates[it->second].Rows = Get16(bytes, JetPageLayout::RowCountAt);
}

void JetPageAllocator::SetBit(quint32 where, const QString& name, quint32 page, bool on)
{
    const JetUsageMap map = ReadMap(where, name);
    // Nothing is written when the bit already has the wanted value.
    if (map.Contains(page) == on)
        return;
    const JetMapBit bit = map.BitOf(page);
    QByteArray changed = File.Read(bit.Page);
    // XOR flips the bit, which gives the wanted value because the bit was just found to differ
    // from it.
    changed[bit.Offset] = char(quint8(changed[bit.Offset]) ^ bit.Mask);

    // Read the map again from the changed page: it must differ in that one page only.
    std::vector<quint32> expected = map.Pages();
    // The expected page list is the old one with this page inserted in sorted order, or removed.
    if (on)
        expected.insert(std::lower_bound(expected.begin(), expected.end(), page), page);
    else
        expected.erase(std::find(expected.begin(), expected.end(), page));
    const JetUsageMap after = JetUsageMap::Read(
        [&](quint32 number) { return number == bit.Page ? changed : File.Read(number); }, where,
        name);
    if (after.Contains(page) != on || after.Pages() != expected)
        Fail(QStringLiteral("the changed page %1 did not read back as intended (%2)")
                 .arg(bit.Page)
                 .arg(name));
    // The page is written only after the read-back matched.
    File.Write(bit.Page, changed);
}

quint32 JetPageAllocator::AddPage()
{
    Load();
    // The new page takes the number equal to the current page count, e.g. page 300 in a file of
    // 300 pages.
    const quint32 page = File.PageCount();
    if (quint64(page) + 1 > MaxPages)
        Fail(QStringLiteral("the file has reached 2 GB, the largest an Access 2000-2003 "
                            "database can be"));
    // Every map must reach the new page before anything is written.
    const JetUsageMap global = ReadMap(GlobalMapAt, GlobalName);
    const JetUsageMap owned = ReadMap(OwnedAt, OwnedName());
    const JetUsageMap free = ReadMap(FreeAt, FreeName());
    for (const JetUsageMap* map : {&global, &owned, &free})
        map->BitOf(page);
    // An owned map that already names a page past the end of the file is refused before anything
    // is written.
    if (owned.Contains(page))
        Fail(QStringLiteral("%1 names page %2, which lies beyond the end of the file")
                 .arg(owned.Name())
                 .arg(page));

    const QByteArray empty = JetRowCodec::EmptyDataPage(Codec.Table().TdefPage);
    const JetDataPage layout = Codec.DecodePage(empty, page);
    // The empty page is decoded again to check that it has no rows and the expected free space
    // before it is appended.
    if (!layout.Rows.empty() || layout.FreeSpace != JetPageSize - 14)
        Fail(QStringLiteral("the new page %1 did not read back as intended").arg(page));
    File.Append(empty);
    // In use, owned, offered for rows: the page file puts these changes on disk together.
    SetBit(GlobalMapAt, GlobalName, page, false);
    SetBit(OwnedAt, OwnedName(), page, true);
    SetBit(FreeAt, FreeName(), page, true);

    // The new page joins the cache, so FindRoom can offer it without a reload.
    Candidate c;
    c.Page = page;
    c.Free = layout.FreeSpace;
    Index[page] = Candidates.size();
    Candidates.push_back(c);
    // Counts the pages this allocator has appended.
    ++Added;
    return page;
}
