#pragma once

#include "tst_pagewriter_support.h"

#include <QByteArray>
#include <QString>

#include <set>
#include <vector>

// Helpers of the row move tests. Pages are read here byte by byte, independently of the code
// under test; FillPage changes a file through JetPageWriter (in place only) to set up a case.
namespace RowMovesTest {

constexpr int PageSize = 4096;
constexpr quint32 QsosDefinition = 24; // in the small fixtures

int Get16(const QByteArray& file, qsizetype at);
quint32 Get32(const QByteArray& file, qsizetype at);

struct RawRow
{
    int Flags = 0; // the top three bits of the offset
    int Start = 0;
    int End = 0; // where the next row above it starts
    int Length() const { return End - Start; }
};
std::vector<RawRow> RawRows(const QByteArray& file, quint32 page);
int RawFreeSpace(const QByteArray& file, quint32 page);
// The place an overflow pointer row leads to.
std::pair<quint32, int> RawPointer(const QByteArray& file, quint32 page, int row);
// The pages in a usage map stored in row (where & 0xFF) of page (where >> 8).
std::set<quint32> RawMapPages(const QByteArray& file, quint32 where);
// The page that holds the bit of `page` in that map: the map's own page (type 0), or the map
// page for that range (type 1).
quint32 RawMapBitPage(const QByteArray& file, quint32 where, quint32 page);
// The table definition's maps: owned pages at 55, pages with free space at 59; page 1, row 0:
// the free pages of the file.
quint32 OwnedMapOf(const QByteArray& file, quint32 definition);
quint32 FreeMapOf(const QByteArray& file, quint32 definition);
constexpr quint32 GlobalMap = 1 << 8;
// Where the bytes of row `row` of `page` start in the file.
qsizetype RawRowAt(const QByteArray& file, quint32 page, int row);
// The row count kept in a Jet 4 table definition.
quint32 DefinitionRowCount(const QByteArray& file, quint32 definition);

// Fills data page `page` of table QSOs by setting long values in empty text cells of its rows
// (never of QSO `spare`), until exactly `leave` bytes are free. Adds the changes to `changes`.
void FillPage(const QString& path, quint32 page, int leave, int spare,
              std::vector<PageWriterTest::CellChange>& changes);

// Fills pages with FillPage as `fills` says: "29:1,36:100" fills page 29 to 1 free byte, then
// page 36 to 100. Returns the changes made.
std::vector<PageWriterTest::CellChange> Fill(const QString& path, const QString& fills, int spare);

// Like PageWriterTest::CompareExports, but rows of table QSOs are matched by QSO_Number: a row
// that moved to another page comes at another place in a table scan.
QString CompareByNumber(const QMap<QString, PageWriterTest::TableExport>& before,
                        const QMap<QString, PageWriterTest::TableExport>& after,
                        const std::vector<PageWriterTest::CellChange>& changes);

} // namespace RowMovesTest
