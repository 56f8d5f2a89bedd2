/*
 * Updates text cells of one table in a Jet 4 logbook. The constructor refuses locked, non-Jet 4 or
 * encrypted files and columns that are not writable text, then builds the page file, codec,
 * allocator and mover. SetText finds the row (following Forward, overflow pointers and the
 * PointerTo cache), checks that it still holds the expected cells, and either rewrites the row in
 * place on its page, checked by Verify, or hands the longer row to the mover. Every change stays
 * in memory until Flush commits it. OverflowTargets and Forward are kept current across moves, so
 * later calls to SetText still find rows that have moved.
 */
#include "logbook/JetPageWriter.h"

#include "logbook/AccessLockFile.h"
#include "logbook/JetPageAllocator.h"
#include "logbook/JetPageFile.h"
#include "logbook/JetPageLayout.h"
#include "logbook/JetTableReader.h"

#include <cstring>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// The database header page is scrambled from offset 0x18 on with RC4 under a fixed key; the
// database key at 0x3E is one of the scrambled fields.
quint32 DatabaseKey(const QByteArray& header)
{
    const quint8 key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    quint8 s[256];
    // Key schedule: a permutation of 0 to 255 mixed with the four key bytes, repeated across the
    // 256 steps.
    for (int i = 0; i < 256; ++i)
        s[i] = quint8(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % 4]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    constexpr int scrambledFrom = 0x18;
    constexpr int keyAt = 0x3E;
    quint32 value = 0;
    // The keystream starts at 0x18, so reaching the key at 0x3E to 0x41 takes 0x3E + 4 - 0x18 = 42
    // steps; only the last four bytes are decrypted.
    for (int n = 0, i = 0, j = 0; n < keyAt + 4 - scrambledFrom; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        const int at = scrambledFrom + n;
        if (at >= keyAt) {
            const quint8 plain = quint8(header[at]) ^ s[(s[i] + s[j]) & 0xFF];
            // The four decrypted bytes are assembled little-endian.
            value |= quint32(plain) << (8 * (at - keyAt));
        }
    }
    return value;
}

void CheckHeader(const QByteArray& header, const QString& path)
{
    const QString notAccess = QStringLiteral("\"%1\" is not an Access database").arg(path);
    // The header page must be a full page and its first byte must be 0.
    if (header.size() < JetPageSize || header[0] != 0)
        Fail(notAccess);
    // The engine name is the 15 bytes at offset 4, and the version is a little-endian 32-bit value
    // at 0x14.
    const QByteArray engine = header.mid(4, 15);
    const int version = quint8(header[0x14]) | (quint8(header[0x15]) << 8) |
                        (quint8(header[0x16]) << 16) | (quint8(header[0x17]) << 24);
    // Newer formats are checked before the plain engine-name test so that they get the more
    // specific message.
    if (engine == "Standard ACE DB" || (engine == "Standard Jet DB" && version >= 2))
        Fail(QStringLiteral("The logbook \"%1\" is in the format of Access 2007 or later; only "
                            "Access 2000-2003 (Jet 4) logbooks can be updated")
                 .arg(path));
    if (engine != "Standard Jet DB")
        Fail(notAccess);
    if (version == 0)
        Fail(QStringLiteral("The logbook \"%1\" is an Access 97 (Jet 3) database; only Access "
                            "2000-2003 (Jet 4) logbooks can be updated")
                 .arg(path));
    if (version != 1)
        Fail(notAccess);
    // Any nonzero key is refused.
    if (DatabaseKey(header) != 0)
        Fail(QStringLiteral("The logbook \"%1\" is encrypted; an encrypted logbook cannot be "
                            "updated")
                 .arg(path));
}

void CheckNoLockFile(const QString& path)
{
    const QString lockFile = AccessLockFile::Find(path);
    if (!lockFile.isEmpty())
        Fail(QStringLiteral("The logbook \"%1\" is open in another program (its lock file "
                            "\"%2\" exists); close that program and try again")
                 .arg(path, lockFile));
}

} // namespace

JetPageWriter::JetPageWriter(const QString& path, const QString& tableName,
                             const QStringList& columnsToWrite)
    : Path(path), Writable(columnsToWrite)
{
    // Checked before anything is opened, so a logbook that is in use is refused before the page
    // file exists.
    CheckNoLockFile(path);
    File = std::make_unique<JetPageFile>(path);
    const QByteArray header = File->ReadHeaderPage();
    if (header.isEmpty())
        Fail(QStringLiteral("\"%1\" is not an Access database").arg(path));
    CheckHeader(header, path);

    // The table definition comes from a separate reader, and Codec holds it for the writer's
    // lifetime.
    Codec.emplace(JetTableReader(path, tableName).Table());
    const JetTableInfo& table = Codec->Table();
    // Every column to be written must exist, must be text and must not be indexed; one failure
    // refuses the whole writer.
    for (const QString& name : columnsToWrite) {
        const JetColumnInfo* column = table.Find(name);
        if (!column)
            Fail(QStringLiteral("The table %1 of \"%2\" has no column %3")
                     .arg(table.Name, path, name));
        if (column->Type != JetType::Text)
            Fail(QStringLiteral("The column %1 of table %2 in \"%3\" is not a text column")
                     .arg(column->Name, table.Name, path));
        if (column->Indexed)
            Fail(QStringLiteral("The column %1 of table %2 in \"%3\" is part of an index; "
                                "an indexed column cannot be updated")
                     .arg(column->Name, table.Name, path));
    }
    // Allocator and Mover keep references to *File and *Codec, which must therefore outlive them.
    Allocator = std::make_unique<JetPageAllocator>(*File, *Codec);
    Mover = std::make_unique<JetRowMover>(*File, *Codec, *Allocator);
}

JetPageWriter::~JetPageWriter() = default;

QByteArray JetPageWriter::ReadPage(quint32 page) const
{
    return File->Read(page);
}

void JetPageWriter::WritePage(quint32 page, const QByteArray& bytes)
{
    File->Write(page, bytes);
    // Tells the allocator so that the free space and row counts it offers in FindRoom match the
    // page as it now stands.
    Allocator->Written(page, bytes);
}

void JetPageWriter::Flush()
{
    File->Commit();
}

bool JetPageWriter::HasChanges() const
{
    return File->HasChanges();
}

int JetPageWriter::RowsMoved() const
{
    return Mover->RowsMoved();
}

int JetPageWriter::PagesAdded() const
{
    return Allocator->PagesAdded();
}

std::optional<JetRowPlace> JetPageWriter::PointerTo(JetRowPlace data)
{
    if (!OverflowTargets) {
        // An overflow row is known only by the pointer that leads to it: look at every data
        // page of the table once. Pages that do not decode hide nothing that could be trusted.
        std::map<JetRowPlace, JetRowPlace> targets;
        for (quint32 number = 1; number < File->PageCount(); ++number) {
            const QByteArray bytes = ReadPage(number);
            if (bytes[JetPageLayout::TypeAt] != JetPageLayout::DataPage)
                continue;
            try {
                const JetDataPage layout = Codec->DecodePage(bytes, number);
                for (int i = 0; i < int(layout.Rows.size()); ++i)
                    if (layout.Rows[i].Overflow() && !layout.Rows[i].Deleted()) {
                        const auto [page, row] = JetRowCodec::OverflowTarget(bytes, layout, i);
                        // Keyed by the data row, giving the row that holds its pointer; if two
                        // pointers name the same row, the later page wins.
                        targets[{page, row}] = {number, i};
                    }
            } catch (const std::runtime_error&) {
            }
        }
        OverflowTargets = std::move(targets);
    }
    const auto it = OverflowTargets->find(data);
    if (it == OverflowTargets->end())
        return std::nullopt;
    return it->second;
}

namespace {

QString Describe(const JetCell& cell, const JetColumnInfo& column)
{
    if (cell.State != JetCell::Value)
        return QStringLiteral("NULL");
    if (column.Type == JetType::Text)
        return QLatin1Char('"') + JetRowCodec::DecodeText(cell.Bytes) + QLatin1Char('"');
    if ((column.Type == JetType::DateTime || column.Type == JetType::Double) &&
        cell.Bytes.size() == sizeof(double)) {
        double stored = 0;
        std::memcpy(&stored, cell.Bytes.constData(), sizeof stored);
        // Seventeen significant digits print a double exactly enough to tell apart two values that
        // differ.
        return QString::number(stored, 'g', 17);
    }
    // Other types, and doubles of the wrong length, are shown as hex bytes.
    return QStringLiteral("0x") + QString::fromLatin1(cell.Bytes.toHex());
}

QString Describe(const QVariant& value)
{
    if (!value.isValid())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::QString)
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 17);
    return value.toString();
}

qint64 StoredInteger(const QByteArray& bytes, bool isSigned)
{
    quint64 v = 0;
    // Cell bytes are little-endian: the last byte goes in first and ends up highest.
    for (int i = int(bytes.size()) - 1; i >= 0; --i)
        v = (v << 8) | quint8(bytes[i]);
    // Sign extension for short cells: FE FF read as signed gives -2, not 65,534.
    if (isSigned && !bytes.isEmpty() && bytes.size() < 8 && (quint8(bytes.back()) & 0x80))
        v |= ~quint64(0) << (8 * bytes.size());
    return qint64(v);
}

bool Holds(const JetCell& cell, const JetColumnInfo& column, const QVariant& expected)
{
    // An invalid QVariant expects NULL, and any cell that is not a value matches it.
    if (!expected.isValid())
        return cell.State != JetCell::Value;
    if (cell.State != JetCell::Value)
        return false;
    switch (column.Type) {
    case JetType::Text:
        return JetRowCodec::DecodeText(cell.Bytes) == expected.toString();
    case JetType::DateTime:
    case JetType::Double: {
        double stored = 0;
        if (cell.Bytes.size() != sizeof stored)
            return false;
        std::memcpy(&stored, cell.Bytes.constData(), sizeof stored);
        return stored == expected.toDouble();
    }
    case JetType::Float: {
        float stored = 0;
        if (cell.Bytes.size() != sizeof stored)
            return false;
        std::memcpy(&stored, cell.Bytes.constData(), sizeof stored);
        return double(stored) == expected.toDouble();
    }
    case JetType::Byte:
    case JetType::Int:
    case JetType::Long:
        // Byte columns are unsigned; Int and Long are signed.
        return StoredInteger(cell.Bytes, column.Type != JetType::Byte) == expected.toLongLong();
    case JetType::Bool:
        // True only for exactly the single byte 1.
        return (cell.Bytes == QByteArray(1, '\1')) == expected.toBool();
    default:
        Fail(QStringLiteral("the column %1 cannot be compared").arg(column.Name));
    }
}

} // namespace

void JetPageWriter::CheckExpected(const std::vector<JetCell>& cells,
                                  const std::vector<JetExpectedCell>& expect,
                                  const QString& where) const
{
    const JetTableInfo& table = Codec->Table();
    for (const JetExpectedCell& e : expect) {
        const JetColumnInfo* column = table.Find(e.Column);
        if (!column)
            Fail(QStringLiteral("the table %1 has no column %2").arg(table.Name, e.Column));
        // The column's position is its offset in table.Columns, which relies on Find returning a
        // pointer into that vector.
        const JetCell& cell = cells[size_t(column - table.Columns.data())];
        if (!Holds(cell, *column, e.Value))
            Fail(QStringLiteral("%1 no longer holds the row that was read: its %2 is %3, "
                                "expected %4")
                     .arg(where, column->Name, Describe(cell, *column), Describe(e.Value)));
    }
}

// The new value keeps the form of the old one: compressed (FF FE, one byte a character) where
// the old value was compressed, UCS-2 where it was not. A NULL or empty old value gives the form
// the engine itself chooses: compressed only in a compressing column and only where that is
// shorter, so a single character is stored as UCS-2.
QByteArray JetPageWriter::StoredForm(const QString& value, const JetCell& old,
                                     const JetColumnInfo& column) const
{
    // Three characters compress to 2 + 3 = 5 bytes against 6 in UCS-2, so they are compressed; two
    // characters give 4 against 4, which is not shorter.
    bool compressed = false;
    if (old.State == JetCell::Value && !old.Bytes.isEmpty())
        compressed = JetRowCodec::IsCompressedText(old.Bytes);
    else
        compressed = column.Compressed && JetRowCodec::CanCompress(value) &&
                     2 + value.size() < 2 * value.size();
    return JetRowCodec::EncodeText(value, compressed);
}

void JetPageWriter::Verify(const QByteArray& before, const JetDataPage& beforeLayout,
                           const QByteArray& after, int row, size_t columnIndex,
                           const QString& value) const
{
    const auto failed = [&](const QString& what) {
        Fail(QStringLiteral("the changed page %1 did not read back as intended (%2)")
                 .arg(beforeLayout.Number)
                 .arg(what));
    };
    JetDataPage afterLayout;
    try {
        afterLayout = Codec->DecodePage(after, beforeLayout.Number);
    } catch (const std::runtime_error& e) {
        failed(QString::fromUtf8(e.what()));
    }
    // Bytes 0 to 1 and 4 to 13 of the page header must be unchanged; the free-space count at 2 is
    // checked separately.
    if (afterLayout.Rows.size() != beforeLayout.Rows.size() ||
        before.mid(4, 10) != after.mid(4, 10) || before.left(2) != after.left(2))
        failed(QStringLiteral("page header"));
    // If the row grew by 6 bytes, the free space must have dropped by exactly 6.
    const int delta = afterLayout.Rows[row].Length() - beforeLayout.Rows[row].Length();
    if (afterLayout.FreeSpace != beforeLayout.FreeSpace - delta)
        failed(QStringLiteral("free space"));
    for (int i = 0; i < int(beforeLayout.Rows.size()); ++i) {
        const JetRowSlot& b = beforeLayout.Rows[i];
        const JetRowSlot& a = afterLayout.Rows[i];
        // The three flag bits of every offset must survive, the changed row's included.
        if ((a.Raw & 0xE000) != (b.Raw & 0xE000))
            failed(QStringLiteral("flags of row %1").arg(i));
        if (i == row)
            continue;
        // Other rows may have shifted on the page, but their bytes must be identical.
        if (a.Length() != b.Length() ||
            before.mid(b.Start, b.Length()) != after.mid(a.Start, a.Length()))
            failed(QStringLiteral("row %1").arg(i));
        // Deleted and overflow rows hold no cells to decode, so only their bytes are compared.
        if (!b.Deleted() && !b.Overflow() &&
            Codec->DecodeRow(before, beforeLayout, i) != Codec->DecodeRow(after, afterLayout, i))
            failed(QStringLiteral("cells of row %1").arg(i));
    }
    const std::vector<JetCell> old = Codec->DecodeRow(before, beforeLayout, row);
    const std::vector<JetCell> now = Codec->DecodeRow(after, afterLayout, row);
    // Within the changed row, every cell other than the target must decode unchanged, and the
    // target must read back as the new text.
    for (size_t c = 0; c < old.size(); ++c)
        if (c != columnIndex && old[c] != now[c])
            failed(QStringLiteral("column %1 of the row").arg(Codec->Table().Columns[c].Name));
    if (now[columnIndex].State != JetCell::Value ||
        JetRowCodec::DecodeText(now[columnIndex].Bytes) != value)
        failed(QStringLiteral("the new value"));
}

void JetPageWriter::SetText(quint32 page, int row, const QString& column, const QString& value,
                            const std::vector<JetExpectedCell>& expect)
{
    try {
        const JetTableInfo& table = Codec->Table();
        const JetColumnInfo* info = table.Find(column);
        // The column must be one named when the writer was built, compared ignoring case.
        if (!info || !Writable.contains(column, Qt::CaseInsensitive))
            Fail(QStringLiteral("the column %1 was not opened for writing").arg(column));
        // info->Size counts bytes at two bytes a character, so a column of Size 100 takes at most
        // 50 characters, whatever form is stored.
        if (2 * value.size() > info->Size)
            Fail(QStringLiteral("the value \"%1\" has %2 characters; the column %3 holds at "
                                "most %4")
                     .arg(value)
                     .arg(value.size())
                     .arg(info->Name)
                     .arg(info->Size / 2));
        const size_t columnIndex = size_t(info - table.Columns.data());

        // An overflow row this writer moved on is found through its pointer.
        if (const auto it = Forward.find({page, row}); it != Forward.end())
            std::tie(page, row) = std::pair(it->second.Page, it->second.Row);
        QByteArray bytes = ReadPage(page);
        JetDataPage layout = Codec->DecodePage(bytes, page);
        if (row < 0 || row >= int(layout.Rows.size()))
            Fail(QStringLiteral("page %1 has no row %2").arg(page).arg(row));
        const JetRowSlot slot = layout.Rows[size_t(row)];
        // The row's place in the table: where its pointer is, when it is an overflow row.
        JetRowPlace home{page, row};
        // A deleted slot without the overflow flag may be the data of an overflow row; only the
        // pointer to it makes it a row of the table, and that pointer's place becomes home.
        if (slot.Deleted()) {
            const std::optional<JetRowPlace> pointer =
                slot.Overflow() ? std::nullopt : PointerTo({page, row});
            if (!pointer)
                Fail(QStringLiteral("row %1 on page %2 is deleted").arg(row).arg(page));
            home = *pointer;
        }
        if (slot.Overflow()) {
            const auto [targetPage, targetRow] = JetRowCodec::OverflowTarget(bytes, layout, row);
            bytes = ReadPage(targetPage);
            layout = Codec->DecodePage(bytes, targetPage);
            // Only one hop is followed: the target must exist on its page and must not itself be a
            // pointer.
            if (targetRow >= int(layout.Rows.size()) || layout.Rows[targetRow].Overflow())
                Fail(QStringLiteral("row %1 on page %2 points to row %3 on page %4, which holds "
                                    "no row data")
                         .arg(row)
                         .arg(page)
                         .arg(targetRow)
                         .arg(targetPage));
            page = targetPage;
            row = targetRow;
        }
        const QString where = QStringLiteral("row %1 on page %2").arg(row).arg(page);
        const std::vector<JetCell> cells = Codec->DecodeRow(bytes, layout, row);
        CheckExpected(cells, expect, where);

        const JetCell& old = cells[columnIndex];
        const QByteArray stored = StoredForm(value, old, *info);
        // No page is written when the stored bytes are already identical.
        if (old.State == JetCell::Value && old.Bytes == stored)
            return; // the row holds the value already, in that form
        const QByteArray grown = Codec->RowWithVariableCell(bytes, layout, row, *info, stored);
        // A row of 40 bytes growing to 56 needs 16 bytes of free space; with only 10 free, it is
        // moved instead.
        if (grown.size() - layout.Rows[size_t(row)].Length() <= layout.FreeSpace) {
            QByteArray changed = bytes;
            JetRowCodec::ReplaceRow(changed, layout, row, grown, layout.Rows[size_t(row)].Flags());
            Verify(bytes, layout, changed, row, columnIndex, value);
            WritePage(page, changed);
            return;
        }
        // The cells the row must hold after the move, with the new value in place.
        std::vector<JetCell> expected = cells;
        expected[columnIndex] = JetCell{JetCell::Value, stored};
        const JetRowPlace data{page, row};
        const JetRowPlace moved = Mover->Move(home, data, grown, expected);
        // The map is updated only if it was built; the moved data is now reached from the same
        // home.
        if (OverflowTargets) {
            OverflowTargets->erase(data);
            (*OverflowTargets)[moved] = home;
        }
        // Rows that were already overflow data are remembered, so a later call naming the old data
        // place is sent to home.
        if (data != home)
            Forward[data] = home;
    } catch (const std::runtime_error& e) {
        // Every failure is reported with the logbook's path.
        Fail(QStringLiteral("Cannot update the logbook \"%1\": %2")
                 .arg(Path, QString::fromUtf8(e.what())));
    }
}
