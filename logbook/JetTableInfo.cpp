/*
 * Builds a JetTableInfo from a table definition libmdb has already read. Column fields are copied
 * from libmdb's columns, Indexed is set from libmdb's index list, and Compressed is read straight
 * from the raw definition pages. DescribeJetTable reads the indexes itself, but it expects the
 * columns to be read already. Reading the flags moves libmdb's current page, and a failed read or
 * a definition too short for its columns throws std::runtime_error naming the file.
 */
#include "logbook/JetTableInfo.h"

#include <stdexcept>

namespace {

[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// Byte 16 of a Jet 4 column entry holds the column's second set of flags; bit 0x01 marks text
// kept in the compressed form. libmdb reads past it, so it is read here from the definition,
// which continues on further pages (each page names the next at offset 4, its data starts at 8).
void ReadCompressionFlags(MdbHandle* mdb, MdbTableDef* table, const QString& path,
                          std::vector<JetColumnInfo>& columns)
{
    // Jet 3 tables return at once, so Compressed stays false there.
    if (IS_JET3(mdb))
        return;
    const int pageSize = int(mdb->fmt->pg_size);
    QByteArray definition;
    quint32 page = quint32(table->entry->table_pg);
    for (int pages = 0; page != 0; ++pages) {
        mdb->cur_pg = 0; // read the page again, whatever libmdb read last
        // The 256-page limit ends a chain of pages that loops back on itself with an error instead
        // of running forever.
        if (pages == 256 || mdb_read_pg(mdb, page) != pageSize)
            Fail(QStringLiteral("Cannot read the definition of table %1 in %2")
                     .arg(QString::fromUtf8(table->name), path));
        const char* buf = reinterpret_cast<const char*>(mdb->pg_buf);
        // The first page is kept whole and later pages from byte 8, so offsets counted from the
        // first page run on across the joins. With 4096-byte pages, definition offset 4096 is byte
        // 8 of the second page.
        definition.append(pages == 0 ? buf : buf + 8, pages == 0 ? pageSize : pageSize - 8);
        page = quint32(mdb_get_int32(mdb->pg_buf, 4));
    }
    constexpr int colNumOffset = 5;
    constexpr int miscFlagsOffset = 16;
    const int entrySize = mdb->fmt->tab_col_entry_size;
    // Column entries follow the real-index entries, which start at tab_cols_start_offset.
    const int first =
        mdb->fmt->tab_cols_start_offset + int(table->num_real_idxs) * mdb->fmt->tab_ridx_entry_size;
    for (unsigned int i = 0; i < table->num_cols; ++i) {
        const int at = first + int(i) * entrySize;
        if (at + entrySize > definition.size())
            Fail(QStringLiteral("The definition of table %1 in %2 is damaged")
                     .arg(QString::fromUtf8(table->name), path));
        const auto* entry = reinterpret_cast<const unsigned char*>(definition.constData() + at);
        // The column number is read as a little-endian 16-bit value at byte 5 of the entry.
        const int colNum = entry[colNumOffset] | (entry[colNumOffset + 1] << 8);
        // Entries are matched to columns by ColNum, not by position; a column with no matching
        // entry keeps its flag.
        for (JetColumnInfo& column : columns)
            if (column.ColNum == colNum)
                column.Compressed = (entry[miscFlagsOffset] & 0x01) != 0;
    }
}

} // namespace

// A linear search that returns the first column whose name matches.
const JetColumnInfo* JetTableInfo::Find(const QString& name) const
{
    for (const JetColumnInfo& column : Columns)
        if (column.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}

JetColumnInfo DescribeJetColumn(const MdbColumn* col)
{
    JetColumnInfo column;
    column.Name = QString::fromUtf8(col->name);
    column.Type = static_cast<JetType>(col->col_type);
    column.ColNum = col->row_col_num;
    column.VarColNum = int(col->var_col_num);
    column.FixedOffset = col->fixed_offset;
    column.IsFixed = col->is_fixed != 0;
    column.Size = col->col_size;
    return column;
}

JetTableInfo DescribeJetTable(MdbHandle* mdb, MdbTableDef* table, const QString& path)
{
    mdb_read_indices(table);
    JetTableInfo info;
    info.Name = QString::fromUtf8(table->name);
    info.TdefPage = quint32(table->entry->table_pg);
    info.NumColumns = int(table->num_cols);
    info.NumVarColumns = int(table->num_var_cols);
    for (unsigned int i = 0; i < table->columns->len; ++i) {
        info.Columns.push_back(
            DescribeJetColumn(static_cast<const MdbColumn*>(g_ptr_array_index(table->columns, i))));
    }
    // An index names its columns by their row column numbers, counted from 1.
    if (table->indices) {
        for (unsigned int i = 0; i < table->indices->len; ++i) {
            const auto* index = static_cast<const MdbIndex*>(g_ptr_array_index(table->indices, i));
            // Keys are capped at MDB_MAX_IDX_COLS even if num_keys claims more.
            for (unsigned int k = 0; k < index->num_keys && k < MDB_MAX_IDX_COLS; ++k)
                for (JetColumnInfo& column : info.Columns)
                    if (column.ColNum == index->key_col_num[k] - 1)
                        column.Indexed = true;
        }
    }
    // Runs last, after every column is in the list, so each flag finds its column.
    ReadCompressionFlags(mdb, table, path, info.Columns);
    return info;
}
