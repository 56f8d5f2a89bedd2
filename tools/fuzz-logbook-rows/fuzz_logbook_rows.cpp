// Feeds damaged data pages to the row decoder and encoder of the page writer. Input: one byte
// of options, one byte choosing a row, then the page (shorter inputs are truncated pages, or
// padded with zeros when option bit 0 is set).
//
// With option bit 7 set, the input is a journal for the recovery code instead (see
// FuzzJournal): the pages it holds, the file sizes it names and bytes changed in it, sealed
// again with its hash when option bit 6 is set, so that damage past the hash check is reached.
//
// Besides "no crash, no sanitizer report, a std::runtime_error for what is not understood", it
// checks what the writer relies on: after a successful change the page decodes again, every
// other row keeps its bytes and flags, and the changed row reads as before except for the cell
// that was set.

#include "logbook/JetJournal.h"
#include "logbook/JetRowCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr quint32 TdefPage = 24;
constexpr quint32 PageNumber = 29;

// Part of the table QSOs of a DXKeeper logbook, with the numbers its definition gives (the
// memo columns take the last variable-column slots).
JetRowCodec MakeCodec()
{
    struct Def
    {
        const char* Name;
        JetType Type;
        int ColNum, VarColNum, FixedOffset;
        bool Fixed;
        int Size;
    };
    static const Def defs[] = {
        {"QSO_Number", JetType::Long, 0, 0, 0, true, 4},
        {"Call", JetType::Text, 1, 0, 0, false, 40},
        {"QSO_Begin", JetType::DateTime, 2, 1, 4, true, 8},
        {"Band", JetType::Text, 5, 1, 0, false, 20},
        {"Mode", JetType::Text, 6, 2, 0, false, 40},
        {"Name", JetType::Text, 11, 6, 0, false, 100},
        {"QSL_Rcvd", JetType::Text, 23, 15, 0, false, 2},
        {"APP_DXKeeper_LotW_QSL_RCVD", JetType::Text, 27, 17, 0, false, 2},
        {"Comment", JetType::Memo, 31, 24, 0, false, 0},
        {"Verified", JetType::Bool, 36, 22, 0, true, 0},
        {"Fee", JetType::Money, 40, 23, 75, true, 8},
        {"Propagation", JetType::Text, 41, 23, 0, false, 510},
    };
    JetTableInfo table;
    table.Name = QStringLiteral("QSOs");
    table.TdefPage = TdefPage;
    table.NumColumns = 42;
    table.NumVarColumns = 26;
    for (const Def& d : defs) {
        JetColumnInfo c;
        c.Name = QString::fromLatin1(d.Name);
        c.Type = d.Type;
        c.ColNum = d.ColNum;
        c.VarColNum = d.VarColNum;
        c.FixedOffset = d.FixedOffset;
        c.IsFixed = d.Fixed;
        c.Size = d.Size;
        c.Compressed = d.Type == JetType::Text || d.Type == JetType::Memo;
        table.Columns.push_back(c);
    }
    return JetRowCodec(table);
}

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Decodes every row the way the writer meets rows; true when row `wanted` decoded.
bool DecodeAll(const JetRowCodec& codec, const QByteArray& page, const JetDataPage& layout,
               int wanted, std::vector<JetCell>& wantedCells)
{
    bool decoded = false;
    for (int i = 0; i < int(layout.Rows.size()); ++i) {
        const JetRowSlot& slot = layout.Rows[size_t(i)];
        try {
            if (slot.Overflow()) {
                if (!slot.Deleted())
                    JetRowCodec::OverflowTarget(page, layout, i);
                continue;
            }
            std::vector<JetCell> cells = codec.DecodeRow(page, layout, i);
            for (size_t c = 0; c < cells.size(); ++c)
                if (cells[c].State == JetCell::Value &&
                    codec.Table().Columns[c].Type == JetType::Text) {
                    try {
                        JetRowCodec::DecodeText(cells[c].Bytes);
                    } catch (const std::runtime_error&) {
                    }
                }
            if (i == wanted) {
                wantedCells = std::move(cells);
                decoded = true;
            }
        } catch (const std::runtime_error&) {
        }
    }
    return decoded;
}

void RemoveJournalScratchFiles();

// The scratch logbook, removed with its journal when the run ends.
const QString& JournalScratchFile()
{
    static const QString path =
        QDir::temp().filePath(QStringLiteral("fuzz-journal-%1.mdb").arg(::getpid()));
    // Registered after the path is made, so that the removal runs before the path goes.
    static const bool removedAtExit = std::atexit(RemoveJournalScratchFiles) == 0;
    (void)removedAtExit;
    return path;
}

void RemoveJournalScratchFiles()
{
    QFile::remove(JournalScratchFile());
    QFile::remove(JetJournal::PathFor(JournalScratchFile()));
}

QByteArray Pages(quint32 count, char fill)
{
    return QByteArray(qsizetype(count) * JetPageSize, fill);
}

// Input after the options byte: the logbook's pages before the Write (byte 0, 3 to 10), pages
// it gained (byte 1, 0 to 3), the pages the journal holds (byte 2, up to 3, numbered by the next
// bytes), then pairs of a 16-bit offset into the journal and a byte to XOR there.
void FuzzJournal(quint8 options, const uint8_t* data, size_t size)
{
    if (size < 3)
        return;
    const quint32 oldPages = 3 + data[0] % 8;
    const quint32 newPages = oldPages + data[1] % 4;
    QByteArray logbook = Pages(1, 'H') + Pages(newPages - 1, 'N');
    std::vector<JetJournalPage> pages;
    size_t at = 3;
    for (int i = 0; i < data[2] % 4 && at < size; ++i, ++at)
        pages.push_back({quint32(data[at] % (oldPages + 1)), Pages(1, char('a' + i))});
    QByteArray journal =
        JetJournal::Make(logbook.first(JetPageSize), qint64(oldPages) * JetPageSize,
                         qint64(newPages) * JetPageSize, pages);
    for (; at + 3 <= size; at += 3) {
        const qsizetype offset = qsizetype(data[at] | data[at + 1] << 8) % journal.size();
        journal[offset] = char(journal[offset] ^ data[at + 2]);
    }
    if (options & 0x40)
        JetJournal::Seal(journal);
    // A journal sealed again after its sizes were changed records another, valid old size:
    // recovery puts the logbook back to what the journal records.
    qint64 recordedOldSize = qint64(oldPages) * JetPageSize;
    try {
        const JetJournal::Found found =
            JetJournal::Parse(journal, logbook.first(JetPageSize), logbook.size());
        if (found.Kind == JetJournal::State::Whole)
            recordedOldSize = found.OldSize;
    } catch (const std::runtime_error&) {
    }

    const QString& path = JournalScratchFile();
    for (const auto& [name, bytes] :
         {std::pair(path, logbook), std::pair(JetJournal::PathFor(path), journal)}) {
        QFile out(name);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(bytes) != bytes.size())
            std::abort();
    }
    try {
        const QStringList notices = JetJournal::Recover(path);
        // Put back: cut to the old size, no journal left.
        Require(notices.isEmpty() || QFileInfo(path).size() == recordedOldSize);
        Require(!QFileInfo::exists(JetJournal::PathFor(path)));
    } catch (const std::runtime_error&) {
        Require(QFileInfo::exists(JetJournal::PathFor(path))); // a refusal keeps the journal
        QFile::remove(JetJournal::PathFor(path));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    if (data[0] & 0x80) {
        FuzzJournal(data[0], data + 1, size - 1);
        return 0;
    }
    static const JetRowCodec codec = MakeCodec();
    const quint8 options = data[0];
    const quint8 pick = data[1];
    QByteArray page(reinterpret_cast<const char*>(data + 2),
                    qsizetype(std::min(size - 2, size_t(JetPageSize))));
    if ((options & 1) && page.size() < JetPageSize)
        page.append(QByteArray(JetPageSize - page.size(), '\0'));

    JetDataPage layout;
    try {
        layout = codec.DecodePage(page, PageNumber);
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (layout.Rows.empty())
        return 0;
    const int row = pick % int(layout.Rows.size());
    std::vector<JetCell> before;
    const bool rowDecoded = DecodeAll(codec, page, layout, row, before);

    const JetColumnInfo& column =
        *codec.Table().Find(QString::fromLatin1(options & 2 ? "Name" : "QSL_Rcvd"));
    const QString text = QString::fromLatin1(options & 4 ? "Hiram Percy" : "V");
    const QByteArray value = JetRowCodec::EncodeText(text, (options & 8) != 0);
    QByteArray changed = page;
    try {
        codec.SetVariableCell(changed, layout, row, column, value);
    } catch (const std::runtime_error&) {
        Require(changed == page); // a refusal changes nothing
        return 0;
    }

    JetDataPage after;
    try {
        after = codec.DecodePage(changed, PageNumber);
    } catch (const std::runtime_error&) {
        Require(false);
    }
    Require(after.Rows.size() == layout.Rows.size());
    const int growth = after.Rows[size_t(row)].Length() - layout.Rows[size_t(row)].Length();
    Require(after.FreeSpace == layout.FreeSpace - growth);
    for (size_t i = 0; i < layout.Rows.size(); ++i) {
        const JetRowSlot& b = layout.Rows[i];
        const JetRowSlot& a = after.Rows[i];
        Require((a.Raw & 0xE000) == (b.Raw & 0xE000));
        if (int(i) != row)
            Require(page.mid(b.Start, b.Length()) == changed.mid(a.Start, a.Length()));
    }
    if (rowDecoded) {
        std::vector<JetCell> now;
        try {
            now = codec.DecodeRow(changed, after, row);
        } catch (const std::runtime_error&) {
            Require(false);
        }
        const size_t index = size_t(&column - codec.Table().Columns.data());
        for (size_t c = 0; c < now.size(); ++c)
            Require(c == index || now[c] == before[c]);
        Require(now[index].State == JetCell::Value && now[index].Bytes == value);
    }
    return 0;
}
