/*
 * Moves a grown row off its page with up to three page rewrites, done in order: Store appends the
 * new bytes as a Moved row on a page with room, PointTo turns the home slot into a pointer to that
 * place, and MarkDeleted flags the old overflow row deleted when the row had been moved before.
 * Each rewrite changes a copy of the page read from the file. It decodes the copy again through
 * CheckKept and its own checks, and only then hands it to Write, which also tells the allocator
 * the page's new bytes. Any mismatch throws std::runtime_error before that page is written.
 */
#include "logbook/JetRowMover.h"

#include "logbook/JetPageAllocator.h"
#include "logbook/JetPageFile.h"

#include <stdexcept>

namespace {

// Every failure here leaves as std::runtime_error, with the message converted to UTF-8.
[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// Used once a page has been changed in memory; each caller throws through it before Write, so the
// page is not written.
[[noreturn]] void Unexpected(quint32 page, const QString& what)
{
    Fail(QStringLiteral("the changed page %1 did not read back as intended (%2)")
             .arg(page)
             .arg(what));
}

QString Place(JetRowPlace place)
{
    return QStringLiteral("row %1 on page %2").arg(place.Row).arg(place.Page);
}

// Decodes the changed page and checks what it must keep: the page header and every row but
// `except` (-1: none), bytes and flags.
JetDataPage CheckKept(const JetRowCodec& codec, const QByteArray& before,
                      const JetDataPage& beforeLayout, const QByteArray& after, int except,
                      size_t rowCount)
{
    const quint32 number = beforeLayout.Number;
    JetDataPage afterLayout;
    try {
        afterLayout = codec.DecodePage(after, number);
    } catch (const std::runtime_error& e) {
        Unexpected(number, QString::fromUtf8(e.what()));
    }
    if (afterLayout.Rows.size() != rowCount)
        Unexpected(number, QStringLiteral("row count"));
    // Bytes 2 and 3 are not compared, so a rewrite may change them; every other header byte up to
    // offset 12 must stay.
    if (before.left(2) != after.left(2) || before.mid(4, 8) != after.mid(4, 8))
        Unexpected(number, QStringLiteral("page header"));
    // Rows are matched by index and the loop runs over the old rows only, so a row appended at the
    // end (Store passes -1 and one more row) is left to the caller. A kept row may change its
    // Start but not its flags, length or bytes.
    for (int i = 0; i < int(beforeLayout.Rows.size()); ++i) {
        if (i == except)
            continue;
        const JetRowSlot& b = beforeLayout.Rows[size_t(i)];
        const JetRowSlot& a = afterLayout.Rows[size_t(i)];
        if (a.Flags() != b.Flags() || a.Length() != b.Length() ||
            before.mid(b.Start, b.Length()) != after.mid(a.Start, a.Length()))
            Unexpected(number, QStringLiteral("row %1").arg(i));
    }
    return afterLayout;
}

} // namespace

JetRowMover::JetRowMover(JetPageFile& file, const JetRowCodec& codec, JetPageAllocator& allocator)
    : File(file), Codec(codec), Allocator(allocator)
{
}

void JetRowMover::Write(quint32 page, const QByteArray& bytes)
{
    File.Write(page, bytes);
    Allocator.Written(page, bytes);
}

JetRowPlace JetRowMover::Move(JetRowPlace home, JetRowPlace data, const QByteArray& row,
                              const std::vector<JetCell>& cells)
{
    // Checked before any page is read or written, so an oversized row changes nothing.
    if (row.size() > JetMaxRowSize)
        Fail(QStringLiteral("%1 would grow to %2 bytes, more than the %3 bytes a row can hold")
                 .arg(Place(data))
                 .arg(row.size())
                 .arg(JetMaxRowSize));
    if (data != home) {
        // Marked deleted last: it must be what a pointer leads to, nothing a scan reads.
        const QByteArray page = File.Read(data.Page);
        const JetDataPage layout = Codec.DecodePage(page, data.Page);
        // An index past the row count is rejected before the slot is read. The flags must be
        // exactly Moved, not merely include it.
        if (data.Row >= int(layout.Rows.size()) ||
            layout.Rows[size_t(data.Row)].Flags() != JetRowFlag::Moved)
            Fail(QStringLiteral("%1 is reached through a pointer but not flagged as an overflow "
                                "row")
                     .arg(Place(data)));
    }
    // The new copy is written before the home slot is pointed at it, so the pointer never names a
    // row that is not yet stored.
    const JetRowPlace target = Store(home, data, row, cells);
    PointTo(home, data, target);
    if (data != home)
        MarkDeleted(data);
    // Counts only moves that got through every step, since any failure throws first.
    ++Moved;
    return target;
}

JetRowPlace JetRowMover::Store(JetRowPlace home, JetRowPlace data, const QByteArray& row,
                               const std::vector<JetCell>& cells)
{
    for (;;) {
        quint32 page = Allocator.FindRoom(int(row.size()), {home.Page, data.Page});
        // 0 means the allocator offered no page; a failed AddPage becomes a message naming the
        // row, its new size and the table.
        if (page == 0) {
            try {
                page = Allocator.AddPage();
            } catch (const std::runtime_error& e) {
                Fail(QStringLiteral("%1 grows to %2 bytes and no longer fits its page, no other "
                                    "data page of table %3 has room for it, and no page can be "
                                    "added: %4")
                         .arg(Place(data))
                         .arg(row.size())
                         .arg(Codec.Table().Name, QString::fromUtf8(e.what())));
            }
        }
        const QByteArray before = File.Read(page);
        JetDataPage layout;
        try {
            layout = Codec.DecodePage(before, page);
        } catch (const std::runtime_error&) {
            Allocator.Unusable(page); // a page that does not decode is not written
            continue;
        }
        // Each appended row costs its bytes plus 2, as the free-space check below expects: a
        // 300-byte row needs FreeSpace of at least 302. A page that is too full has its current
        // bytes reported back to the allocator, and the loop asks again.
        if (layout.FreeSpace < row.size() + 2 || layout.Rows.size() >= JetMaxRowsOnPage) {
            Allocator.Written(page, before);
            continue;
        }

        QByteArray changed = before;
        // AppendRow returns the new row's number, used as the row of the place returned.
        const int number = JetRowCodec::AppendRow(changed, layout, row, JetRowFlag::Moved);
        const JetDataPage after =
            CheckKept(Codec, before, layout, changed, -1, layout.Rows.size() + 1);
        const JetRowSlot& stored = after.Rows[size_t(number)];
        if (stored.Flags() != JetRowFlag::Moved ||
            changed.mid(stored.Start, stored.Length()) != row)
            Unexpected(page, QStringLiteral("the moved row"));
        if (after.FreeSpace != layout.FreeSpace - row.size() - 2)
            Unexpected(page, QStringLiteral("free space"));
        // The stored bytes must decode to the caller's cells, not merely match byte for byte.
        if (Codec.DecodeRow(changed, after, number) != cells)
            Unexpected(page, QStringLiteral("cells of the moved row"));
        Write(page, changed);
        return {page, number};
    }
}

void JetRowMover::PointTo(JetRowPlace home, JetRowPlace data, JetRowPlace target)
{
    const QByteArray before = File.Read(home.Page);
    const JetDataPage layout = Codec.DecodePage(before, home.Page);
    if (home.Row >= int(layout.Rows.size()))
        Fail(QStringLiteral("page %1 has no row %2").arg(home.Page).arg(home.Row));
    const JetRowSlot& slot = layout.Rows[size_t(home.Row)];
    const QByteArray pointer = JetRowCodec::OverflowPointer(target.Page, target.Row);
    QByteArray changed = before;
    quint16 flags = slot.Flags();
    int length = 0;
    // The row gives up all its bytes for the pointer. For a 200-byte row and an n-byte pointer,
    // the page gains 200 - n bytes of free space, as the check below requires.
    if (home == data) {
        // The row's data gives way to the pointer; the page gains the rest of its bytes.
        if (slot.Deleted() || slot.Overflow())
            Fail(QStringLiteral("%1 holds no row data").arg(Place(home)));
        flags |= JetRowFlag::Pointer;
        length = int(pointer.size());
        JetRowCodec::ReplaceRow(changed, layout, home.Row, pointer, flags);
    } else {
        // The slot's flags must be exactly Pointer, and it must still lead to `data`. Otherwise
        // the home place has changed since the caller found it.
        if (flags != JetRowFlag::Pointer ||
            JetRowCodec::OverflowTarget(before, layout, home.Row) != std::pair(data.Page, data.Row))
            Fail(QStringLiteral("%1 no longer points to %2").arg(Place(home), Place(data)));
        // An existing pointer slot keeps its length: its first 4 bytes take the new pointer and
        // the bytes after them stay, so free space does not change.
        length = slot.Length();
        const QByteArray bytes = pointer + before.mid(slot.Start + 4, slot.Length() - 4);
        JetRowCodec::ReplaceRow(changed, layout, home.Row, bytes, flags);
    }
    const JetDataPage after =
        CheckKept(Codec, before, layout, changed, home.Row, layout.Rows.size());
    const JetRowSlot& now = after.Rows[size_t(home.Row)];
    if (now.Flags() != flags || now.Length() != length ||
        JetRowCodec::OverflowTarget(changed, after, home.Row) != std::pair(target.Page, target.Row))
        Unexpected(home.Page, QStringLiteral("the pointer of row %1").arg(home.Row));
    // The gain is the old slot length minus the new one: zero when an existing pointer is
    // rewritten.
    if (after.FreeSpace != layout.FreeSpace + slot.Length() - length)
        Unexpected(home.Page, QStringLiteral("free space"));
    Write(home.Page, changed);
}

void JetRowMover::MarkDeleted(JetRowPlace data)
{
    const QByteArray before = File.Read(data.Page);
    const JetDataPage layout = Codec.DecodePage(before, data.Page);
    if (data.Row >= int(layout.Rows.size()) ||
        layout.Rows[size_t(data.Row)].Flags() != JetRowFlag::Moved)
        Fail(QStringLiteral("%1 is no longer an overflow row").arg(Place(data)));
    QByteArray changed = before;
    // Only the flags change. The slot keeps its Start and length, and the page gains no free
    // space, all checked below.
    JetRowCodec::SetRowFlags(changed, layout, data.Row, JetRowFlag::Deleted);
    const JetDataPage after =
        CheckKept(Codec, before, layout, changed, data.Row, layout.Rows.size());
    const JetRowSlot& b = layout.Rows[size_t(data.Row)];
    const JetRowSlot& a = after.Rows[size_t(data.Row)];
    if (a.Flags() != JetRowFlag::Deleted || a.Start != b.Start || a.Length() != b.Length() ||
        after.FreeSpace != layout.FreeSpace)
        Unexpected(data.Page, QStringLiteral("row %1").arg(data.Row));
    Write(data.Page, changed);
}
