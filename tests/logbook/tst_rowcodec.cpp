// The row decoder and encoder on data pages built here byte by byte.

#include "logbook/JetRowCodec.h"

#include <QTest>

#include <functional>
#include <optional>

namespace {

// The table-definition page of the sample table. Page() stores it in bytes 4 to 7 of each page,
// and the decoder rejects a page naming another one: damagedPages' "other table" sets byte 4 to 8.
constexpr quint32 Tdef = 7;

// Column 2 was deleted; the memo column holds the first variable-column slot; Added came last,
// so older rows may lack it.
JetTableInfo SampleTable()
{
    JetTableInfo t;
    t.Name = QStringLiteral("Sample");
    t.TdefPage = Tdef;
    t.NumColumns = 6;
    t.NumVarColumns = 4;
    // Each call appends one JetColumnInfo, so Columns keeps the order of the calls below, which
    // Col indexes. Compressed is set on Text columns only.
    auto add = [&](const char* name, JetType type, int colNum, int varColNum, int fixedOffset,
                   bool fixed, int size) {
        JetColumnInfo c;
        c.Name = QString::fromLatin1(name);
        c.Type = type;
        c.ColNum = colNum;
        c.VarColNum = varColNum;
        c.FixedOffset = fixedOffset;
        c.IsFixed = fixed;
        c.Size = size;
        c.Compressed = type == JetType::Text;
        t.Columns.push_back(c);
    };
    // The ColNums skip 2. The VarColNums give the slot order 0 Note, 1 Status, 2 Name, 3 Added,
    // which slotColNum in Row() must repeat. Done has size 0, and the tests read its value from
    // its null-mask bit.
    add("Id", JetType::Long, 0, 0, 0, true, 4);
    add("Done", JetType::Bool, 1, 0, 0, true, 0);
    add("Name", JetType::Text, 3, 2, 0, false, 40);
    add("Note", JetType::Memo, 4, 0, 0, false, 0);
    add("Status", JetType::Text, 5, 1, 0, false, 2);
    add("Added", JetType::Text, 6, 3, 0, false, 20);
    return t;
}

// These index Columns and a decoded row's cells, not ColNums: Name is 2 here while its ColNum is
// 3.
enum Col
{
    Id,
    Done,
    Name,
    Note,
    Status,
    Added
};

// Appends v as two little-endian bytes and drops any higher bits.
void Put16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

// A row: its column count, Id, the variable-column slots (nullopt = NULL) and the ColNums
// whose null bit says "not NULL" besides those of the non-NULL slots.
QByteArray Row(int numCols, qint32 id, const std::vector<std::optional<QByteArray>>& slotValues,
               QList<int> notNull)
{
    // The ColNum of each variable-column slot, in slot order. It must match the VarColNums of
    // SampleTable.
    static const int slotColNum[] = {4, 5, 3, 6};
    QByteArray r;
    // A row holds, in order: the column count, the 4-byte Id as its fixed area, the slot data, the
    // slot offset table, the slot count and the null mask.
    Put16(r, numCols);
    for (int i = 0; i < 4; ++i)
        r.append(char((id >> (8 * i)) & 0xFF));
    // Offsets are relative to the row start. A NULL slot gets an empty range at the current end.
    std::vector<int> offsets;
    for (size_t k = 0; k < slotValues.size(); ++k) {
        offsets.push_back(int(r.size()));
        if (slotValues[k]) {
            r.append(*slotValues[k]);
            notNull.append(slotColNum[k]);
        }
    }
    // This is the end-of-data offset, so N slots give N+1 entries.
    offsets.push_back(int(r.size()));
    // The offsets are written in reverse, end of data first and slot 0's start last, just before
    // the slot count. For row 2 of SamplePage (6 columns, slots NULL, NULL, "Bob") the offsets 6,
    // 6, 6, 12 are stored as 12, 6, 6, 6. With 12 data bytes, 8 table bytes, 2 for the count and
    // mask byte 0x09, the row is 23 bytes.
    for (int k = int(slotValues.size()); k >= 0; --k)
        Put16(r, offsets[size_t(k)]);
    Put16(r, int(slotValues.size()));
    // One bit per stored column, rounded up to whole bytes. A ColNum not below numCols gets no
    // bit, so a 6-column row cannot mark Added (ColNum 6).
    QByteArray mask((numCols + 7) / 8, '\0');
    for (int c : notNull)
        if (c < numCols)
            mask[c / 8] = char(mask[c / 8] | (1 << (c % 8)));
    return r + mask;
}

// A data page holding `rows` (offset-table flags, bytes) stored downwards from the page end.
QByteArray Page(const std::vector<std::pair<quint16, QByteArray>>& rows, quint32 tdef = Tdef)
{
    QByteArray p(JetPageSize, '\0');
    // Byte 0 marks a data page; damagedPages sets it to 2 to get "not a data page".
    p[0] = 0x01;
    p[1] = 0x01;
    for (int i = 0; i < 4; ++i)
        p[4 + i] = char((tdef >> (8 * i)) & 0xFF);
    // Only the low byte of the 16-bit row count at 12 is written, which is enough for the few rows
    // built here.
    p[12] = char(rows.size());
    // Rows are placed from the page end downwards, the first row highest, each ending where the
    // one before starts. An empty row shares the start of the row above it.
    int start = JetPageSize;
    for (size_t i = 0; i < rows.size(); ++i) {
        start -= int(rows[i].second.size());
        p.replace(start, rows[i].second.size(), rows[i].second);
        // Each offset-table entry at 14 + 2i holds the row's start, with flags in the top three
        // bits; setCell compares these through Raw & 0xE000.
        const int raw = rows[i].first | start;
        p[int(14 + 2 * i)] = char(raw & 0xFF);
        p[int(15 + 2 * i)] = char(raw >> 8);
    }
    // Free space is the gap between the offset table and the lowest row. With SamplePage's five
    // rows that is Rows[4].Start - 14 - 10.
    const int free = start - int(14 + 2 * rows.size());
    p[2] = char(free & 0xFF);
    p[3] = char(free >> 8);
    return p;
}

// Widens each byte into a two-byte little-endian character.
QByteArray Ucs2(const char* text)
{
    QByteArray b;
    for (const char* c = text; *c; ++c)
        b.append(*c).append('\0');
    return b;
}

// Marks text as compressed by the FF FE prefix, followed by one byte per character, so
// Compressed("Hello") is 7 bytes.
QByteArray Compressed(const char* text)
{
    return QByteArray("\xFF\xFE") + text;
}

// Row 0 full, row 1 deleted and empty, row 2 stored before Added existed, row 3 a pointer to
// row 9 on page 0x123, row 4 marked like a row moved here from another page (0x8000).
QByteArray SamplePage()
{
    // These 17 bytes are stored as they stand; the test only checks that the Note cell returns all
    // 17.
    const QByteArray memo = QByteArray::fromHex("0500008000000000000000004142434445");
    // Row 0 stores 7 columns so that its mask has a bit for Added. Row 2 marks only Id besides its
    // non-NULL slots, so its Done reads 0.
    return Page({
        {0, Row(7, 1, {memo, Ucs2("N"), Compressed("Hello"), Ucs2("x")}, {0, 1})},
        {0xC000, QByteArray()},
        {0, Row(6, 2, {std::nullopt, std::nullopt, Ucs2("Bob")}, {0})},
        {0x4000, QByteArray::fromHex("0923010000")},
        {0x8000, Row(7, 3, {std::nullopt, Ucs2("R"), std::nullopt, std::nullopt}, {0})},
    });
}

// The bytes default to empty, as the expected NULL and Absent cells carry none.
JetCell Cell(JetCell::StateKind state, const QByteArray& bytes = {})
{
    JetCell c;
    c.State = state;
    c.Bytes = bytes;
    return c;
}

} // namespace

class TestRowCodec : public QObject
{
    Q_OBJECT

private slots:
    // Each X_data slot fills the rows for which QTest runs X once, each row read back with QFETCH.
    void decodesLayoutAndCells();
    void text_data();
    void text();
    void damagedText_data();
    void damagedText();
    void encodeText_data();
    void encodeText();
    void setCell_data();
    void setCell();
    void setCellRefusals_data();
    void setCellRefusals();
    void damagedPages_data();
    void damagedPages();
};

void TestRowCodec::decodesLayoutAndCells()
{
    const JetRowCodec codec(SampleTable());
    const QByteArray page = SamplePage();
    // 12 is the page number the codec puts into messages, as in "page 12 has no row 5".
    const JetDataPage layout = codec.DecodePage(page, 12);
    QCOMPARE(layout.Rows.size(), size_t(5));
    const JetRowSlot& full = layout.Rows[0];
    QCOMPARE(full.End, JetPageSize);
    // Row 1 is deleted and has zero length, so its start equals row 0's start.
    QCOMPARE(layout.Rows[1].Start, full.Start);
    QCOMPARE(layout.Rows[1].Length(), 0);
    QVERIFY(layout.Rows[1].Deleted());
    QCOMPARE(layout.Rows[2].End, full.Start);
    QVERIFY(layout.Rows[3].Overflow() && !layout.Rows[3].Deleted());
    QCOMPARE(layout.Rows[3].Length(), 5);
    QCOMPARE(layout.Rows[4].End, layout.Rows[3].Start);
    QCOMPARE(layout.FreeSpace, layout.Rows[4].Start - 14 - 10);

    const std::vector<JetCell> row0 = codec.DecodeRow(page, layout, 0);
    // Id's four fixed bytes come back little-endian, as Row() wrote them.
    QCOMPARE(row0[Id], Cell(JetCell::Value, QByteArray::fromHex("01000000")));
    // Done has no stored bytes; its value is the ColNum 1 mask bit, set in row 0 and clear in row
    // 2.
    QCOMPARE(row0[Done], Cell(JetCell::Value, QByteArray(1, '\1')));
    QCOMPARE(JetRowCodec::DecodeText(row0[Name].Bytes), QStringLiteral("Hello"));
    QCOMPARE(row0[Note].Bytes.size(), 17);
    QCOMPARE(JetRowCodec::DecodeText(row0[Status].Bytes), QStringLiteral("N"));
    QCOMPARE(JetRowCodec::DecodeText(row0[Added].Bytes), QStringLiteral("x"));

    const std::vector<JetCell> row2 = codec.DecodeRow(page, layout, 2);
    QCOMPARE(row2[Done], Cell(JetCell::Value, QByteArray(1, '\0')));
    // Note's slot exists but is empty and its mask bit is clear, so it is Null. Added is Absent,
    // because its slot and column lie beyond what row 2 stores.
    QCOMPARE(row2[Note], Cell(JetCell::Null));
    QCOMPARE(row2[Status], Cell(JetCell::Null));
    QCOMPARE(row2[Name], Cell(JetCell::Value, Ucs2("Bob")));
    QCOMPARE(row2[Added], Cell(JetCell::Absent));

    QCOMPARE(JetRowCodec::OverflowTarget(page, layout, 3), std::make_pair(quint32(0x123), 9));
    // DecodeRow refuses a pointer row and OverflowTarget refuses a plain row, so a caller must
    // choose by Overflow().
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, codec.DecodeRow(page, layout, 3));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, JetRowCodec::OverflowTarget(page, layout, 0));
    // StoredColumnCount reads the row's leading count, which is 6 for row 2.
    QCOMPARE(codec.StoredColumnCount(page, layout, 2), 6);
}

void TestRowCodec::text_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("UCS-2") << QByteArray::fromHex("57003100") << "W1";
    QTest::newRow("compressed") << QByteArray::fromHex("fffe5731") << "W1";
    // Expected: 61 gives a, 16 04 gives U+0416 and 62 gives b. The 00 bytes between them switch
    // between one-byte and two-byte characters.
    QTest::newRow("compressed, then UCS-2, then compressed")
        << QByteArray::fromHex("fffe61001604006200") << QString::fromUtf8("a\u0416b");
    // A trailing 00 adds no character.
    QTest::newRow("ends in UCS-2 mode")
        << QByteArray::fromHex("fffe6100160400") << QString::fromUtf8("a\u0416");
    QTest::newRow("empty") << QByteArray() << "";
    // FF FE alone decodes to an empty string, just as no bytes at all do.
    QTest::newRow("compressed empty") << QByteArray::fromHex("fffe") << "";
}

void TestRowCodec::text()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(JetRowCodec::DecodeText(bytes), text);
}

void TestRowCodec::damagedText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Three bytes cannot be split into two-byte characters.
    QTest::newRow("odd UCS-2") << QByteArray::fromHex("410042");
    // After the 00 switch only one byte is left for a two-byte character.
    QTest::newRow("half a character after the switch") << QByteArray::fromHex("fffe610041");
}

void TestRowCodec::damagedText()
{
    QFETCH(QByteArray, bytes);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, JetRowCodec::DecodeText(bytes));
}

void TestRowCodec::encodeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<QByteArray>("hex");
    // Going by these rows, text is compressed only when the flag is set and every character is
    // below U+0100. U+0100 and U+0416 stay two-byte even with the flag, and empty text gives no
    // bytes, not even the prefix. Each row must also decode back to its text.
    QTest::newRow("compressed") << "V" << true << QByteArray("fffe56");
    QTest::newRow("UCS-2") << "V" << false << QByteArray("5600");
    QTest::newRow("Latin-1 compresses")
        << QString::fromUtf8("\u00e9t\u00e9") << true << QByteArray("fffee974e9");
    QTest::newRow("Cyrillic does not") << QString::fromUtf8("\u0416") << true << QByteArray("1604");
    QTest::newRow("U+0100 does not") << QString::fromUtf8("\u0100") << true << QByteArray("0001");
    QTest::newRow("empty") << "" << true << QByteArray("");
}

void TestRowCodec::encodeText()
{
    QFETCH(QString, text);
    QFETCH(bool, compressed);
    QFETCH(QByteArray, hex);
    const QByteArray bytes = JetRowCodec::EncodeText(text, compressed);
    // toHex gives lowercase, so the expected strings are lowercase.
    QCOMPARE(bytes.toHex(), hex);
    QCOMPARE(JetRowCodec::DecodeText(bytes), text);
}

void TestRowCodec::setCell_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("same length") << 0 << int(Status) << Ucs2("V");
    QTest::newRow("shrinks, rows below move up") << 0 << int(Name) << Compressed("V");
    QTest::newRow("grows from NULL, rows below move down") << 2 << int(Status) << Ucs2("V");
    QTest::newRow("grows to a long value") << 0 << int(Added) << Ucs2("0123456789");
    QTest::newRow("empties the value") << 0 << int(Name) << QByteArray();
    QTest::newRow("moved-here row at the bottom") << 4 << int(Status) << Ucs2("V");
}

void TestRowCodec::setCell()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QByteArray, bytes);
    const JetRowCodec codec(SampleTable());
    const QByteArray before = SamplePage();
    const JetDataPage old = codec.DecodePage(before, 12);
    const std::vector<JetCell> oldCells = codec.DecodeRow(before, old, row);
    // The byte change of the one cell, negative when it shrinks. Compressed("Hello") to
    // Compressed("V") goes from 7 to 3 bytes, so growth is -4.
    const int growth = int(bytes.size() - oldCells[size_t(column)].Bytes.size());

    QByteArray page = before;
    codec.SetVariableCell(page, old, row, codec.Table().Columns[size_t(column)], bytes);
    const JetDataPage now = codec.DecodePage(page, 12);
    QCOMPARE(now.FreeSpace, old.FreeSpace - growth);
    QCOMPARE(now.Rows[size_t(row)].Length(), old.Rows[size_t(row)].Length() + growth);
    for (size_t i = 0; i < old.Rows.size(); ++i) {
        // The flags of every entry must survive the rewrite.
        QCOMPARE(now.Rows[i].Raw & 0xE000, old.Rows[i].Raw & 0xE000);
        const JetRowSlot& changed = old.Rows[size_t(row)];
        // A row moves by growth when it is the changed row, lies below it, or is a zero-length row
        // sharing its start, as row 1 shares row 0's. Rows above keep their place. For "shrinks",
        // rows 0 to 4 all start 4 bytes higher.
        const bool moves = int(i) == row || old.Rows[i].Start < changed.Start ||
                           (old.Rows[i].Start == changed.Start && old.Rows[i].Length() == 0);
        QCOMPARE(now.Rows[i].Start, old.Rows[i].Start - (moves ? growth : 0));
        // The bytes of every other row stay the same wherever they end up.
        if (int(i) != row)
            QCOMPARE(page.mid(now.Rows[i].Start, now.Rows[i].Length()),
                     before.mid(old.Rows[i].Start, old.Rows[i].Length()));
    }
    // After decoding, only the changed column may differ.
    std::vector<JetCell> expected = oldCells;
    expected[size_t(column)] = Cell(JetCell::Value, bytes);
    QCOMPARE(codec.DecodeRow(page, now, row), expected);
}

void TestRowCodec::setCellRefusals_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QByteArray sample = SamplePage();
    // Row 2 stores 6 columns, so Added (ColNum 6) is out of its reach.
    QTest::newRow("column count does not reach the column")
        << sample << 2 << int(Added) << Ucs2("V")
        << "holds 6 columns and does not reach column Added";
    // Three slots reach Note, Status and Name, but not Added, whose slot is 3.
    const QByteArray fewSlots =
        Page({{0, Row(7, 1, {std::nullopt, Ucs2("N"), std::nullopt}, {0})}});
    QTest::newRow("slot count does not reach the column")
        << fewSlots << 0 << int(Added) << Ucs2("V")
        << "holds 3 variable-length columns and does not reach column Added";
    // Row 0 here is 21 bytes: 8 of data, 10 of offsets, 2 of slot count and 1 of mask. With the
    // 4052-byte filler and 18 header and offset-table bytes, that leaves the message's 5 free
    // bytes, fewer than the 6 that Ucs2("ABC") adds to an empty slot.
    QByteArray full =
        Page({{0, Row(7, 1, {std::nullopt, Ucs2("N"), std::nullopt, std::nullopt}, {0})},
              {0, QByteArray(4052, 'x')}});
    QTest::newRow("no room") << full << 0 << int(Added) << Ucs2("ABC")
                             << "no room on page 12 for row 0 to grow by 6 bytes (5 bytes free)";
    QTest::newRow("pointer row") << sample << 3 << int(Status) << Ucs2("V") << "only points";
    QTest::newRow("fixed column") << sample << 0 << int(Id) << Ucs2("V")
                                  << "not a variable-length column";
    // SamplePage holds rows 0 to 4 only.
    QTest::newRow("no such row") << sample << 5 << int(Status) << Ucs2("V")
                                 << "page 12 has no row 5";
}

void TestRowCodec::setCellRefusals()
{
    QFETCH(QByteArray, page);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const JetRowCodec codec(SampleTable());
    const JetDataPage layout = codec.DecodePage(page, 12);
    QByteArray changed = page;
    try {
        codec.SetVariableCell(changed, layout, row, codec.Table().Columns[size_t(column)], bytes);
        QFAIL("no refusal");
    } catch (const std::runtime_error& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
    }
    // A refused call must leave the page bytes untouched.
    QCOMPARE(changed, page);
}

void TestRowCodec::damagedPages_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("message");
    const QByteArray good = SamplePage();
    const JetDataPage layout = JetRowCodec(SampleTable()).DecodePage(good, 12);
    // Row 0 ends at the page end. Counting back from there: its 1-byte mask, the slot count at
    // JetPageSize - 3, slot 0's start at -5 and the end-of-data offset at -13, which the set16
    // calls below patch.
    const int row0 = layout.Rows[0].Start;
    const auto damaged = [&](const std::function<void(QByteArray&)>& damage) {
        QByteArray p = good;
        damage(p);
        return p;
    };
    const auto set16 = [](QByteArray& p, int at, int v) {
        p[at] = char(v & 0xFF);
        p[at + 1] = char(v >> 8);
    };
    QTest::newRow("truncated") << good.left(4000) << "4000 bytes long";
    QTest::newRow("not a data page")
        << damaged([](QByteArray& p) { p[0] = 2; }) << "not a data page";
    // Bytes 4 to 7 are where the table-definition page is stored.
    QTest::newRow("long-value page")
        << damaged([](QByteArray& p) { p.replace(4, 4, "LVAL"); }) << "long-value page";
    QTest::newRow("other table") << damaged([](QByteArray& p) { p[4] = 8; })
                                 << "not a data page of table Sample";
    QTest::newRow("too many rows")
        << damaged([&](QByteArray& p) { set16(p, 12, 3000); }) << "more than fit";
    // Offset 8 points into the page header, below the row area.
    QTest::newRow("offset in the header")
        << damaged([&](QByteArray& p) { set16(p, 14, 8); }) << "outside the page's row area";
    // 0x2000 is a flag bit the codec refuses.
    QTest::newRow("unknown offset bit")
        << damaged([&](QByteArray& p) { set16(p, 14, 0x2000 | row0); }) << "unknown flag";
    // 1000 disagrees with the gap between the offset table and the lowest row.
    QTest::newRow("free-space count")
        << damaged([&](QByteArray& p) { set16(p, 2, 1000); }) << "free-space count of page 12";
    QTest::newRow("column count") << damaged([&](QByteArray& p) { set16(p, row0, 0xFFFF); })
                                  << "claims 65535 columns";
    QTest::newRow("slot count") << damaged([&](QByteArray& p) { set16(p, JetPageSize - 3, 900); })
                                << "claims 900 variable-length columns";
    QTest::newRow("slots out of order")
        << damaged([&](QByteArray& p) { set16(p, JetPageSize - 5, 60); })
        << "damaged variable-column table";
    QTest::newRow("end of data beyond the slots")
        << damaged([&](QByteArray& p) { set16(p, JetPageSize - 13, 500); })
        << "damaged variable-column table";
    // Slot 0 starting at 3 would lie inside the 2-byte count and the 4-byte Id.
    QTest::newRow("fixed area too short")
        << damaged([&](QByteArray& p) { set16(p, JetPageSize - 5, 3); })
        << "beyond the row's fixed area";
    // Entry 16 belongs to row 1. Writing row0 there without flags turns the deleted empty row into
    // a live row of zero length.
    QTest::newRow("live row without bytes")
        << damaged([&](QByteArray& p) { set16(p, 16, row0); }) << "too short to be a row";
}

void TestRowCodec::damagedPages()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, message);
    const JetRowCodec codec(SampleTable());
    try {
        const JetDataPage layout = codec.DecodePage(page, 12);
        // Each row goes to the reader its flags call for, so whichever read first finds the damage
        // throws. A deleted row with no bytes is skipped, having nothing to read.
        for (int i = 0; i < int(layout.Rows.size()); ++i) {
            const JetRowSlot& slot = layout.Rows[size_t(i)];
            if (slot.Deleted() && slot.Overflow())
                continue; // deleted: its bytes are only kept
            if (slot.Overflow())
                JetRowCodec::OverflowTarget(page, layout, i);
            else if (!slot.Deleted() || slot.Length() > 0)
                codec.DecodeRow(page, layout, i);
        }
        // Reached only when neither DecodePage nor any row read threw.
        QFAIL("damage not found");
    } catch (const std::runtime_error& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
    }
}

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestRowCodec)
#include "tst_rowcodec.moc"
