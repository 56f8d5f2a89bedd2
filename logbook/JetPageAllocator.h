#pragma once

#include "logbook/JetRowCodec.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <unordered_map>
#include <vector>

class JetPageFile;
class JetUsageMap;

// Finds room for rows on the data pages of one table, and adds data pages to the table when
// none has room. The table's definition names two usage maps: the pages the table owns and
// those with free space; page 1 holds the map of the file's free pages.
class JetPageAllocator
{
public:
    JetPageAllocator(JetPageFile& file, const JetRowCodec& codec);

    // A data page of the table, none of `exclude`, whose header says it has room for a row of
    // `rowSize` bytes and its offset, and a row number left: the pages of the table's free-space
    // map first, then the other pages it owns, each in page order. 0 when there is none.
    quint32 FindRoom(int rowSize, const std::vector<quint32>& exclude);
    // `page` turned out not to be a usable data page of the table; it is not offered again.
    void Unusable(quint32 page);
    // A data page of the table was written: its free space and row count may have changed.
    void Written(quint32 page, const QByteArray& bytes);

    // Appends an empty data page of the table to the file and records it in the page map on
    // page 1 (no longer free), then in the table's owned-pages and free-space maps. Refuses
    // (throws) with the file unchanged when a map does not reach the new page. Returns the
    // page's number.
    quint32 AddPage();
    int PagesAdded() const { return Added; }

private:
    struct Candidate
    {
        quint32 Page = 0;
        int Free = 0;
        int Rows = 0;
        bool Usable = true;
    };

    void Load();
    // The usage map in row (where & 0xFF) of page (where >> 8), as the file holds it now.
    JetUsageMap ReadMap(quint32 where, const QString& name) const;
    QString OwnedName() const;
    QString FreeName() const;
    void SetBit(quint32 where, const QString& name, quint32 page, bool on);

    JetPageFile& File;
    const JetRowCodec& Codec;
    bool Loaded = false;
    quint32 OwnedAt = 0; // the maps' rows: page << 8 | row
    quint32 FreeAt = 0;
    std::vector<Candidate> Candidates;
    std::unordered_map<quint32, size_t> Index;
    int Added = 0;
};
