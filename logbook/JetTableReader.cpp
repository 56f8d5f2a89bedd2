#include "logbook/JetTableReader.h"

#include "logbook/JetBytes.h"
#include "logbook/JetFileGuard.h"
#include "logbook/JetJournal.h"
#include "logbook/JetPageLayout.h"
#include "logbook/JetReadStream.h"
#include "logbook/JetRowCodec.h"
#include "logbook/JetTextDecoding.h"

#include <QFile>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <unordered_set>

namespace {

[[noreturn]] void Fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

[[noreturn]] void Damaged(const QString& path, const QString& what)
{
    JetFileGuard::Damaged(path, what);
}

using JetBytes::Get16;
using JetBytes::Get32;

// Code page 1252, and 0 for a database that names none, which libmdb also reads as 1252.
constexpr quint16 Windows1252CodePage = 1252;
constexpr quint16 NoCodePage = 0;

// libmdb decodes the names of tables and columns, and the text of an Access 97 database in a
// code page other than 1252, into the character set that MDBICONV names; this program reads
// them as UTF-8.
bool LibraryDecodesUtf8()
{
    const QByteArray charset = qgetenv("MDBICONV");
    return charset.isEmpty() || qstricmp(charset.constData(), "UTF-8") == 0 ||
           qstricmp(charset.constData(), "UTF8") == 0;
}

} // namespace

struct JetTableReader::Impl
{
    QString Path;
    MdbHandle* Mdb = nullptr;
    MdbTableDef* Table = nullptr;
    std::optional<JetFileGuard> Guard;
    std::vector<JetColumnInfo> Columns;
    std::optional<JetTableInfo> Info;
    std::vector<MdbColumn*> MdbColumns;
    std::vector<MdbField> Fields;
    bool Started = false;
    bool FreshPage = false; // pg_buf holds a data page that the scan has just moved to
    bool Ended = false;
    quint32 CurPage = 0;
    quint16 CurRow = 0;
    std::vector<JetRowAddress> Unreadable;

    ~Impl()
    {
        if (Table)
            mdb_free_tabledef(Table);
        if (Mdb)
            mdb_close(Mdb);
    }

    void Open(const QString& path);
    void OpenTable(const QString& tableName);
    bool NextRow();
    bool CrackRow(int rowStart, size_t rowSize);
    const MdbField& Field(int column) const;
    const unsigned char* Value(int column, int minSize) const;
    QString Decode(const char* bytes, size_t size) const;
    QByteArray LongValue(int column) const;
};

void JetTableReader::Impl::Open(const QString& path)
{
    Path = path;
    JetJournal::CheckReadable(path);
    const quint32 pages = JetFileGuard::CheckFile(path);
    Mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!Mdb)
        JetFileGuard::NotALogbook(path, QStringLiteral("its header cannot be read"));
    // libmdb reads every page through its FILE; give it one that does not ask the system for
    // each page. mdb_close() closes it.
    if (FILE* stream = JetReadStream::Open(path)) {
        std::fclose(Mdb->f->stream);
        Mdb->f->stream = stream;
    }
    Guard.emplace(Mdb, path, pages);
    if (!LibraryDecodesUtf8())
        Fail(QStringLiteral("libmdb is set to decode text as %1 (environment variable MDBICONV); "
                            "unset it or set it to UTF-8")
                 .arg(QString::fromLocal8Bit(qgetenv("MDBICONV"))));
    // The catalog is the table MSysObjects, defined on page 2.
    Guard->CheckDefinitionPages(2);
    Guard->CheckUsageMap(2, QStringLiteral("MSysObjects"));
    if (!mdb_read_catalog(Mdb, MDB_TABLE))
        Damaged(path, QStringLiteral("its list of tables cannot be read"));
}

void JetTableReader::Impl::OpenTable(const QString& tableName)
{
    MdbCatalogEntry* found = nullptr;
    for (unsigned int i = 0; i < Mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(Mdb->catalog, i));
        if (entry->object_type == MDB_TABLE &&
            QString::fromUtf8(entry->object_name).compare(tableName, Qt::CaseInsensitive) == 0) {
            found = entry;
            break;
        }
    }
    if (!found)
        JetFileGuard::NotALogbook(Path, QStringLiteral("it has no table %1").arg(tableName));
    if (found->table_pg > 0xffffffffUL)
        Damaged(Path, QStringLiteral("table %1 has no definition").arg(tableName));
    Guard->CheckDefinitionPages(quint32(found->table_pg));
    Guard->CheckUsageMap(quint32(found->table_pg), QString::fromUtf8(found->object_name));
    Table = mdb_read_table(found);
    if (!Table)
        Damaged(Path, QStringLiteral("the definition of table %1 cannot be read").arg(tableName));
    if (!mdb_read_columns(Table) || Table->columns->len != Table->num_cols)
        Damaged(Path, QStringLiteral("the columns of table %1 cannot be read").arg(tableName));
    for (unsigned int i = 0; i < Table->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(Table->columns, i));
        MdbColumns.push_back(col);
        Columns.push_back(DescribeJetColumn(col));
    }
    Fields.resize(Table->num_cols);
}

// The table scan of mdb_fetch_row(), which cracks every row it passes (and would bind each
// value): here each row is cracked once, into Fields. Rows are taken and skipped as libmdb takes
// and skips them: data pages in the order of the table's usage map, on each page the rows in
// order, leaving out deleted ones (a moved row's old place is one) and rows libmdb cannot crack.
// Like libmdb, the scan tries row 0 of every page after the first before it looks at the page's
// row count.
bool JetTableReader::Impl::NextRow()
{
    if (!Started) {
        mdb_rewind_table(Table);
        Started = true;
        // libmdb takes no row of a table without columns.
        Ended = Table->num_cols == 0 || !mdb_read_next_dpg(Table);
        Table->cur_row = 0;
    }
    while (!Ended) {
        const unsigned int rows = unsigned(mdb_get_int16(Mdb->pg_buf, Mdb->fmt->row_count_offset));
        if (Table->cur_row >= rows && !FreshPage) {
            if (!mdb_read_next_dpg(Table)) {
                Ended = true;
                break;
            }
            Table->cur_row = 0;
            FreshPage = true;
            continue;
        }
        FreshPage = false;
        const int row = int(Table->cur_row++);
        int start = 0;
        size_t size = 0;
        const bool found = mdb_find_row(Mdb, row, &start, &size) == 0;
        if (found && (start & JetRowFlag::Pointer))
            continue; // deleted, or the pointer to an overflow row
        CurPage = quint32(Mdb->cur_pg);
        CurRow = quint16(row);
        if (found && size != 0 && CrackRow(start & JetPageLayout::RowOffsetMask, size))
            return true;
        if (unsigned(row) < rows) // not row 0 of a page without rows, tried as libmdb tries it
            Unreadable.push_back({CurPage, CurRow});
    }
    return false;
}

// False when libmdb cannot crack the row (its scan leaves such a row out); throws when a value
// lies outside the row.
bool JetTableReader::Impl::CrackRow(int rowStart, size_t rowSize)
{
    if (mdb_crack_row(Table, rowStart, rowSize, Fields.data()) < 0)
        return false;
    for (const MdbField& field : Fields) {
        if (field.is_null)
            continue;
        if (field.siz < 0 || field.start < rowStart ||
            size_t(field.start) + size_t(field.siz) > size_t(rowStart) + rowSize ||
            field.start + field.siz > Mdb->fmt->pg_size)
            Damaged(Path, QStringLiteral("row %1 on page %2 has a value outside the row")
                              .arg(CurRow)
                              .arg(CurPage));
    }
    return true;
}

const MdbField& JetTableReader::Impl::Field(int column) const
{
    if (!Started || column < 0 || size_t(column) >= Fields.size())
        throw std::logic_error("JetTableReader: no such column or no current row");
    return Fields[size_t(column)];
}

const unsigned char* JetTableReader::Impl::Value(int column, int minSize) const
{
    const MdbField& field = Field(column);
    if (field.is_null)
        throw std::logic_error("JetTableReader: the value is NULL");
    if (field.siz < minSize)
        Damaged(Path, QStringLiteral("row %1 on page %2 has a short value in column %3")
                          .arg(CurRow)
                          .arg(CurPage)
                          .arg(Columns[size_t(column)].Name));
    return Mdb->pg_buf + field.start;
}

QString JetTableReader::Impl::Decode(const char* bytes, size_t size) const
{
    if (size == 0)
        return QString();
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes);
    if (!IS_JET3(Mdb))
        return JetTextDecoding::Jet4(raw, size);
    const quint16 codePage = Mdb->f->code_page;
    if (codePage == Windows1252CodePage || codePage == NoCodePage)
        return JetTextDecoding::Windows1252(raw, size);
    // Another code page of an Access 97 database: libmdb's conversion. UTF-8 needs at most
    // three bytes for each byte of such text.
    std::vector<char> text(size * 3 + 16);
    const int length = mdb_unicode2ascii(Mdb, bytes, size, text.data(), text.size());
    return QString::fromUtf8(text.data(), length);
}

// The bytes of a Memo or Ole value: in the row itself, in one row of a long-value page, or in a
// chain of such rows, each naming the next.
QByteArray JetTableReader::Impl::LongValue(int column) const
{
    const unsigned char* value = Value(column, 0);
    const int size = Field(column).siz;
    if (size < MDB_MEMO_OVERHEAD)
        return QByteArray();
    const quint32 header = Get32(value);
    const quint32 length = header & 0x3fffffff;
    const QString what =
        QStringLiteral("the long value in row %1 on page %2").arg(CurRow).arg(CurPage);
    auto readRow = [&](quint32 pageRow) {
        const quint32 page = pageRow >> 8, row = pageRow & 0xff;
        if (page == 0 || page >= Guard->Pages())
            Damaged(Path, QStringLiteral("%1 names page %2, outside the file").arg(what).arg(page));
        void* buf = nullptr;
        int start = 0;
        size_t len = 0;
        if (mdb_find_pg_row(Mdb, int(pageRow), &buf, &start, &len) != 0)
            Damaged(Path, QStringLiteral("%1 cannot be read").arg(what));
        const auto* pageBytes = static_cast<const unsigned char*>(buf);
        if (row >= Get16(pageBytes + Mdb->fmt->row_count_offset))
            Damaged(Path, QStringLiteral("%1 names a row that page %2 lacks").arg(what).arg(page));
        return QByteArray(reinterpret_cast<const char*>(pageBytes) + start, qsizetype(len));
    };
    switch (header & 0xc0000000) {
    case 0x80000000: // in the row
        return QByteArray(reinterpret_cast<const char*>(value) + MDB_MEMO_OVERHEAD,
                          size - MDB_MEMO_OVERHEAD);
    case 0x40000000: // one long-value row
        return readRow(Get32(value + 4)).left(length);
    case 0: { // a chain of long-value rows
        QByteArray bytes;
        std::unordered_set<quint32> seen;
        quint32 pageRow = Get32(value + 4);
        while (pageRow != 0 && quint32(bytes.size()) < length) {
            if (!seen.insert(pageRow).second)
                Damaged(Path, QStringLiteral("%1 runs in a circle").arg(what));
            const QByteArray part = readRow(pageRow);
            if (part.size() < 4)
                Damaged(Path, QStringLiteral("%1 has a short part").arg(what));
            pageRow = Get32(reinterpret_cast<const unsigned char*>(part.constData()));
            bytes += part.mid(4);
        }
        return bytes.left(length);
    }
    default:
        Damaged(Path, QStringLiteral("%1 has an unknown kind").arg(what));
    }
}

JetTableReader::JetTableReader(const QString& path, const QString& tableName) : D(new Impl)
{
    D->Open(path);
    D->OpenTable(tableName);
}

JetTableReader::~JetTableReader() = default;

QStringList JetTableReader::UserTables(const QString& path)
{
    Impl impl;
    impl.Open(path);
    QStringList names;
    for (unsigned int i = 0; i < impl.Mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(impl.Mdb->catalog, i));
        if (mdb_is_user_table(entry))
            names << QString::fromUtf8(entry->object_name);
    }
    return names;
}

QString JetTableReader::TableName() const
{
    return QString::fromUtf8(D->Table->name);
}

const std::vector<JetColumnInfo>& JetTableReader::Columns() const
{
    return D->Columns;
}

const JetTableInfo& JetTableReader::Table() const
{
    if (!D->Info)
        D->Info = DescribeJetTable(D->Mdb, D->Table, D->Path);
    return *D->Info;
}

int JetTableReader::FindColumn(const QString& name) const
{
    for (size_t i = 0; i < D->Columns.size(); ++i) {
        if (D->Columns[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int JetTableReader::RequireColumn(const QString& name) const
{
    const int column = FindColumn(name);
    if (column < 0)
        JetFileGuard::NotALogbook(
            D->Path, QStringLiteral("its table %1 has no column %2").arg(TableName(), name));
    return column;
}

quint32 JetTableReader::StoredRowCount() const
{
    return D->Table->num_rows;
}

bool JetTableReader::Next()
{
    return D->NextRow();
}

const std::vector<JetRowAddress>& JetTableReader::UnreadableRows() const
{
    return D->Unreadable;
}

quint32 JetTableReader::Page() const
{
    return D->CurPage;
}

quint16 JetTableReader::Row() const
{
    return D->CurRow;
}

bool JetTableReader::IsNull(int column) const
{
    const MdbField& field = D->Field(column);
    // A Yes/No column keeps its value in the NULL mask and is never NULL.
    return D->Columns[size_t(column)].Type != JetType::Bool && field.is_null;
}

QString JetTableReader::Text(int column) const
{
    if (IsNull(column))
        return QString();
    switch (D->Columns[size_t(column)].Type) {
    case JetType::Text:
        return D->Decode(reinterpret_cast<const char*>(D->Value(column, 0)),
                         size_t(D->Field(column).siz));
    case JetType::Memo: {
        const QByteArray bytes = D->LongValue(column);
        return D->Decode(bytes.constData(), size_t(bytes.size()));
    }
    default:
        throw std::logic_error("JetTableReader::Text: not a text column");
    }
}

double JetTableReader::Number(int column) const
{
    switch (D->Columns[size_t(column)].Type) {
    case JetType::Float:
        return mdb_get_single(const_cast<unsigned char*>(D->Value(column, 4)), 0);
    case JetType::Double:
    case JetType::DateTime:
        return mdb_get_double(const_cast<unsigned char*>(D->Value(column, 8)), 0);
    case JetType::Money: {
        const unsigned char* p = D->Value(column, 8);
        const qint64 units = qint64(quint64(Get32(p)) | quint64(Get32(p + 4)) << 32);
        return double(units) / 10000.0;
    }
    default:
        return double(Integer(column));
    }
}

qint64 JetTableReader::Integer(int column) const
{
    switch (D->Columns[size_t(column)].Type) {
    case JetType::Bool:
        return D->Field(column).is_null ? 0 : 1;
    case JetType::Byte:
        return *D->Value(column, 1);
    case JetType::Int:
        return qint16(Get16(D->Value(column, 2)));
    case JetType::Long:
    case JetType::Complex:
        return qint32(Get32(D->Value(column, 4)));
    default:
        throw std::logic_error("JetTableReader::Integer: not an integer column");
    }
}

QByteArray JetTableReader::Bytes(int column) const
{
    if (IsNull(column))
        return QByteArray();
    const JetType type = D->Columns[size_t(column)].Type;
    if (type == JetType::Ole || type == JetType::Memo)
        return D->LongValue(column);
    return QByteArray(reinterpret_cast<const char*>(D->Value(column, 0)), D->Field(column).siz);
}

QString JetTableReader::LibraryText(int column) const
{
    const int start = D->Field(column).start;
    char* text = nullptr;
    switch (D->Columns[size_t(column)].Type) {
    case JetType::Money:
        D->Value(column, 8);
        text = mdb_money_to_string(D->Mdb, start);
        break;
    case JetType::Numeric: {
        D->Value(column, 17);
        const MdbColumn* col = D->MdbColumns[size_t(column)];
        text = mdb_numeric_to_string(D->Mdb, start, col->col_scale, col->col_prec);
        break;
    }
    case JetType::RepId:
        D->Value(column, 16);
        text = mdb_uuid_to_string(D->Mdb->pg_buf, start);
        break;
    default:
        throw std::logic_error("JetTableReader::LibraryText: not a Money, Numeric or RepId column");
    }
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

QByteArrayView JetTableReader::RowBytes(int column) const
{
    const MdbField& field = D->Field(column);
    if (field.is_null || D->Columns[size_t(column)].Type == JetType::Bool)
        return {};
    return {reinterpret_cast<const char*>(D->Mdb->pg_buf) + field.start, qsizetype(field.siz)};
}

void JetTableReader::RowBytes(std::span<const int> columns, std::span<QByteArrayView> bytes) const
{
    if (bytes.size() < columns.size())
        throw std::logic_error("JetTableReader::RowBytes: fewer places than columns");
    if (!D->Started)
        throw std::logic_error("JetTableReader: no such column or no current row");
    // Taken once: the stores to `bytes` would have them read again for every column.
    const auto* page = reinterpret_cast<const char*>(D->Mdb->pg_buf);
    const MdbField* fields = D->Fields.data();
    const size_t fieldCount = D->Fields.size();
    const JetColumnInfo* info = D->Columns.data();
    for (size_t i = 0; i < columns.size(); ++i) {
        const size_t column = size_t(columns[i]); // a negative one is out of range too
        if (column >= fieldCount)
            throw std::logic_error("JetTableReader: no such column or no current row");
        const MdbField& field = fields[column];
        bytes[i] = field.is_null || info[column].Type == JetType::Bool
                       ? QByteArrayView()
                       : QByteArrayView(page + field.start, qsizetype(field.siz));
    }
}
