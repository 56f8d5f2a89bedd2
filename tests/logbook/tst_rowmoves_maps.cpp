// Usage maps read from pages built here byte by byte: which pages a map holds, where the bit of
// a page lies, and the maps that cannot record a page without a new map page.

#include "logbook/JetUsageMap.h"

#include <QTest>

#include <map>
#include <set>

namespace {

// The byte offsets expected in bits_data follow from this size: a map page holds (4096 - 4) * 8 =
// 32736 bits.
constexpr int PageSize = 4096;
// ReadMap locates a map as (Host << 8) | row, the same page and row packing the row move support
// uses.
constexpr quint32 Host = 9;

// Low byte first, as Jet stores numbers.
void Put32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A page of usage map rows as Jet keeps them: a data page of no table, rows from the end down.
QByteArray MapRowsPage(const std::vector<QByteArray>& rows)
{
    // Byte 0 = 0x01 marks a data page (damaged_data sets 0x04 and expects a refusal). Byte 12
    // holds the row count, and the offsets are two bytes each from byte 14. Row 0 thus starts at
    // 4096 - 69 = 4027 and row 1 at 3958.
    QByteArray p(PageSize, '\0');
    p[0] = 0x01;
    p[1] = 0x01;
    p[12] = char(rows.size());
    int start = PageSize;
    for (size_t i = 0; i < rows.size(); ++i) {
        start -= int(rows[i].size());
        p.replace(start, rows[i].size(), rows[i]);
        p[int(14 + 2 * i)] = char(start & 0xFF);
        p[int(15 + 2 * i)] = char(start >> 8);
    }
    return p;
}

// Type byte 0 is left zero. The first page sits at bytes 1 to 4 and a 64-byte bitmap follows,
// covering first to first + 511: for first 100, that is pages 100 to 611.
QByteArray Inline(quint32 first, const std::set<quint32>& pages)
{
    QByteArray m(69, '\0');
    Put32(m, 1, first);
    for (const quint32 page : pages)
        m[int(5 + (page - first) / 8)] =
            char(quint8(m[int(5 + (page - first) / 8)]) | (1 << ((page - first) % 8)));
    return m;
}

// Type byte 1, then four-byte map page numbers. Entry k covers pages k * 32736 to (k + 1) * 32736
// - 1, and 0 means no map page. The row holds 17 entries at most.
QByteArray Reference(const std::vector<quint32>& mapPages)
{
    QByteArray m(69, '\0');
    m[0] = 0x01;
    for (size_t i = 0; i < mapPages.size(); ++i)
        Put32(m, int(1 + 4 * i), mapPages[i]);
    return m;
}

// A map page (type 0x05) whose bits stand for pages from `first` on.
QByteArray MapPage(quint32 first, const std::set<quint32>& pages)
{
    // The bit of a page sits (page - first) / 8 bytes past the 4-byte header, at bit (page -
    // first) % 8.
    QByteArray p(PageSize, '\0');
    p[0] = 0x05;
    p[1] = 0x01;
    for (const quint32 page : pages)
        p[int(4 + (page - first) / 8)] =
            char(quint8(p[int(4 + (page - first) / 8)]) | (1 << ((page - first) % 8)));
    return p;
}

using Pages = std::map<quint32, QByteArray>;

// The lambda stands in for the file and throws for any page not in the set. The "map page outside
// the file" case needs this.
JetUsageMap ReadMap(const Pages& pages, int row)
{
    return JetUsageMap::Read(
        [&](quint32 page) {
            const auto it = pages.find(page);
            if (it == pages.end())
                throw std::runtime_error("page outside the file");
            return it->second;
        },
        (Host << 8) | quint32(row), QStringLiteral("the map"));
}

// Row 0: inline from page 100 on; row 1: map pages 30 (pages 0 to 32735) and 31 (65472 on).
Pages Sample()
{
    return {{Host, MapRowsPage({Inline(100, {100, 107, 611}), Reference({30, 0, 31})})},
            {30, MapPage(0, {5, 32735})},
            {31, MapPage(65472, {65473})}};
}

} // namespace

class TestUsageMaps : public QObject
{
    Q_OBJECT

private slots:
    void pages();
    void bits_data();
    void bits();
    void damaged_data();
    void damaged();
};

// Pages come back in ascending order across all map pages. 32736 is absent because entry 1 of row
// 1 is 0.
void TestUsageMaps::pages()
{
    const Pages sample = Sample();
    const JetUsageMap inlineMap = ReadMap(sample, 0);
    QCOMPARE(inlineMap.Pages(), (std::vector<quint32>{100, 107, 611}));
    QVERIFY(inlineMap.Contains(107) && !inlineMap.Contains(108) && !inlineMap.Contains(99));
    const JetUsageMap referenceMap = ReadMap(sample, 1);
    QCOMPARE(referenceMap.Pages(), (std::vector<quint32>{5, 32735, 65473}));
    QVERIFY(referenceMap.Contains(65473) && !referenceMap.Contains(32736));
}

void TestUsageMaps::bits_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<quint32>("page");
    QTest::addColumn<quint32>("bitPage"); // 0: refused
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("message");
    // Row 0 starts 69 bytes before the page end; its bitmap 5 bytes into the row.
    const int row0 = PageSize - 69 + 5;
    // Page 100 is bit 0 of the first bitmap byte.
    QTest::newRow("inline, first page") << 0 << 100u << Host << row0 << 0x01 << "";
    // 611 - 100 = 511 gives byte 63, bit 7.
    QTest::newRow("inline, last page") << 0 << 611u << Host << row0 + 63 << 0x80 << "";
    QTest::newRow("inline, after the range")
        << 0 << 612u << 0u << 0 << 0 << "the map covers pages 100 to 611 only; page 612";
    QTest::newRow("inline, before the range")
        << 0 << 99u << 0u << 0 << 0 << "the map covers pages 100 to 611 only; page 99";
    // 32735 is the last page of map page 30: byte 32735 / 8 = 4091 past the header, bit 7.
    QTest::newRow("reference, first map page") << 1 << 32735u << 30u << 4 + 4091 << 0x80 << "";
    // 65481 - 65472 = 9 gives byte 1, bit 1.
    QTest::newRow("reference, third map page") << 1 << 65481u << 31u << 4 + 1 << 0x02 << "";
    QTest::newRow("reference, no map page")
        << 1 << 32736u << 0u << 0 << 0
        << "the map has no map page for pages 32736 to 65471; page 32736 would need a new map page";
    // 17 * 32736 lies past all 17 entries a 69-byte reference row holds.
    QTest::newRow("reference, beyond the entries")
        << 1 << 17u * 32736 << 0u << 0 << 0 << "has no map page for pages 556512 to 589247";
}

// A row with bitPage 0 must throw with text containing message. Any other row must not throw and
// must give exactly the expected bit.
void TestUsageMaps::bits()
{
    QFETCH(int, row);
    QFETCH(quint32, page);
    QFETCH(quint32, bitPage);
    QFETCH(int, offset);
    QFETCH(int, mask);
    QFETCH(QString, message);
    const JetUsageMap map = ReadMap(Sample(), row);
    try {
        const JetMapBit bit = map.BitOf(page);
        QCOMPARE(bit.Page, bitPage);
        QCOMPARE(bit.Offset, offset);
        QCOMPARE(int(bit.Mask), mask);
    } catch (const std::runtime_error& e) {
        QVERIFY2(bitPage == 0 && QString::fromUtf8(e.what()).contains(message), e.what());
    }
}

void TestUsageMaps::damaged_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("hostPage");
    QTest::addColumn<QString>("message");
    const Pages sample = Sample();
    QByteArray unknownType = sample.at(Host);
    // Row 0 starts 69 bytes before the page end, so this overwrites its type byte.
    unknownType[PageSize - 69] = 0x02;
    QTest::newRow("unknown type") << 0 << unknownType << "is of an unknown type (2)";
    QTest::newRow("no such row") << 2 << sample.at(Host) << "page 9 has no row 2";
    // The reference names page 9 itself, whose type byte is 0x01, not 0x05.
    QTest::newRow("not a map page")
        << 0 << MapRowsPage({Reference({Host})}) << "names page 9 as a map page, which it is not";
    QTest::newRow("map page outside the file")
        << 0 << MapRowsPage({Reference({77})}) << "page outside the file";
    QByteArray index = sample.at(Host);
    index[0] = 0x04;
    QTest::newRow("not a data page") << 0 << index << "which is not a data page";
}

// Each case replaces page 9 only. Read must throw with text containing message; if it returns, the
// case fails.
void TestUsageMaps::damaged()
{
    QFETCH(int, row);
    QFETCH(QByteArray, hostPage);
    QFETCH(QString, message);
    Pages pages = Sample();
    pages[Host] = hostPage;
    try {
        ReadMap(pages, row);
        QFAIL("no refusal");
    } catch (const std::runtime_error& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
    }
}

QTEST_GUILESS_MAIN(TestUsageMaps)
#include "tst_rowmoves_maps.moc"
