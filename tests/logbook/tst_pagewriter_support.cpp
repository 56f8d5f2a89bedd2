/*
 * Test helpers that inspect Jet .mdb files without going through the writer: raw bytes of a file,
 * the pages two versions differ in, the place and cells of a QSO found by a libmdb table scan, the
 * overflow row pointing at a given row, and a text export of every table through mdb-tables and
 * mdb-export. Each failure throws std::runtime_error through Fail, and Message turns such a throw
 * back into text. A test typically copies a fixture, locates a QSO or exports the untouched copy,
 * runs the writer, and then compares bytes, pages or exports.
 */
#include "tst_pagewriter_support.h"
#include "HostTool.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <mdbtools.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace PageWriterTest {

namespace {

// Page size used by ChangedPages and PointerTo; each page starts at a multiple of it.
constexpr int PageSize = 4096;

// Every helper failure ends here; Message catches the std::runtime_error thrown.
[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// Little-endian 16-bit read: bytes 0x34 0x12 give 0x1234. The quint8 casts keep signed chars from
// sign-extending.
int Get16(const QByteArray& b, qsizetype at)
{
    return quint8(b[at]) | (quint8(b[at + 1]) << 8);
}

// Little-endian 32-bit read built from two 16-bit reads, low half first.
quint32 Get32(const QByteArray& b, qsizetype at)
{
    return quint32(Get16(b, at)) | (quint32(Get16(b, at + 2)) << 16);
}

// Runs a program found on PATH and returns its standard output. A missing program, a run longer
// than 60 seconds, a crash or a nonzero exit code throws, with the program's standard error in the
// message.
QByteArray Run(const QString& program, const QStringList& arguments)
{
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty())
        Fail(program + QStringLiteral(" is missing (Debian package mdbtools)"));
    QProcess process;
    process.start(exe, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        Fail(QStringLiteral("%1 %2 failed: %3")
                 .arg(program, arguments.join(QLatin1Char(' ')),
                      QString::fromLocal8Bit(process.readAllStandardError())));
    return HostTool::ConsoleText(process.readAllStandardOutput());
}

} // namespace

// Only std::runtime_error is caught; any other exception passes through.
QString Message(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::runtime_error& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("(no refusal)");
}

QString CopyFixture(const QTemporaryDir& dir, const QString& name, const QString& as)
{
    // DXCC_FIXTURES_DIR is a string literal joined to "/" at compile time.
    const QString source = QStringLiteral(DXCC_FIXTURES_DIR "/") + name;
    const QString target = dir.filePath(as.isEmpty() ? name : as);
    // QFile::copy does not overwrite, so copying twice to the same name in `dir` throws.
    if (!QFile::copy(source, target))
        Fail(QStringLiteral("cannot copy %1 to %2").arg(source, target));
    // Owner read and write are set, so a copy of a read-only fixture can be modified.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1").arg(path));
    return file.readAll();
}

void WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncate leaves exactly `bytes` in the file; a short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fail(QStringLiteral("cannot write %1").arg(path));
}

QList<quint32> ChangedPages(const QByteArray& before, const QByteArray& after)
{
    QList<quint32> pages;
    // Taking the longer size makes added or removed pages count as changed, because mid past the
    // end is empty. Files of 8,192 and 12,288 bytes differ at page 2, and a trailing partial page
    // counts as a page.
    const qsizetype size = std::max(before.size(), after.size());
    for (qsizetype at = 0; at < size; at += PageSize)
        if (before.mid(at, PageSize) != after.mid(at, PageSize))
            pages.append(quint32(at / PageSize));
    return pages;
}

LocatedQso LocateQso(const QString& path, int qsoNumber)
{
    const QByteArray name = QFile::encodeName(path);
    // The deleters close the handle and free the table definition on every path, Fail included.
    std::unique_ptr<MdbHandle, void (*)(MdbHandle*)> mdb(mdb_open(name.constData(), MDB_NOFLAGS),
                                                         mdb_close);
    if (!mdb || !mdb_read_catalog(mdb.get(), MDB_TABLE))
        Fail(QStringLiteral("libmdb cannot open %1").arg(path));
    char tableName[] = "QSOs";
    std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> table(
        mdb_read_table_by_name(mdb.get(), tableName, MDB_TABLE), mdb_free_tabledef);
    if (!table || !mdb_read_columns(table.get()))
        Fail(QStringLiteral("libmdb finds no table QSOs in %1").arg(path));
    mdb_rewind_table(table.get());

    const char* names[] = {"QSO_Number", "Call", "Band", "Mode", "QSO_Begin"};
    // Each bound column gets a buffer of libmdb's bind size; each fetched row writes its text
    // there and its length into `lengths`.
    std::vector<QByteArray> values(5, QByteArray(int(mdb->bind_size), '\0'));
    std::vector<int> lengths(5, 0);
    MdbColumn* begin = nullptr;
    for (int i = 0; i < 5; ++i) {
        QByteArray column(names[i]);
        if (mdb_bind_column_by_name(table.get(), column.data(), values[i].data(), &lengths[i]) < 0)
            Fail(QStringLiteral("libmdb finds no column %1").arg(names[i]));
    }
    // QSO_Begin's column is kept so its eight raw stored bytes can be read instead of its bound
    // text.
    for (unsigned int i = 0; i < table->num_cols; ++i) {
        auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        if (std::strcmp(column->name, "QSO_Begin") == 0)
            begin = column;
    }
    while (mdb_fetch_row(table.get())) {
        // QSO_Number arrives as bound text and is compared as an integer; the first match is
        // returned.
        if (QByteArray(values[0].constData()).toInt() != qsoNumber)
            continue;
        LocatedQso qso;
        qso.Page = table->cur_phys_pg;
        // One is subtracted from cur_row because the scan has already moved past the row just
        // fetched; the result is that row's index on cur_phys_pg.
        qso.Row = int(table->cur_row) - 1;
        // Indices 1 to 3 are Call, Band and Mode; an empty string and NULL both become QVariant(),
        // so they are not told apart.
        for (int i = 1; i < 4; ++i) {
            const QString text = QString::fromUtf8(values[i].constData(), lengths[i]);
            qso.Expect.push_back(
                {QString::fromLatin1(names[i]), text.isEmpty() ? QVariant() : QVariant(text)});
        }
        QVariant start;
        // The double is copied from libmdb's page buffer at the value's start; any length other
        // than 8 leaves QSO_Begin NULL.
        if (begin->cur_value_len == 8) {
            double stored = 0;
            std::memcpy(&stored, mdb->pg_buf + begin->cur_value_start, sizeof stored);
            start = stored;
        }
        qso.Expect.push_back({QStringLiteral("QSO_Begin"), start});
        return qso;
    }
    // Fail never returns, so no value follows the scan.
    Fail(QStringLiteral("libmdb finds no QSO %1 in %2").arg(qsoNumber).arg(path));
}

std::pair<quint32, int> PointerTo(const QString& path, quint32 page, int row)
{
    const QByteArray file = FileBytes(path);
    // Page 0 is skipped and only whole pages are scanned; of these, only data pages (type byte
    // 0x01) not tagged "LVAL" at offset 4 are searched.
    for (qsizetype at = PageSize; at + PageSize <= file.size(); at += PageSize) {
        if (file[at] != 0x01 || file.mid(at + 4, 4) == "LVAL")
            continue;
        // The row count sits at page offset 12, followed by one two-byte entry per row from offset
        // 14.
        const int count = Get16(file, at + 12);
        for (int i = 0; i < count && 14 + 2 * i + 2 <= PageSize; ++i) {
            const int raw = Get16(file, at + 14 + 2 * i);
            // Only entries with bit 14 set and bit 15 clear are followed; their low 13 bits give
            // the row's start within the page.
            if ((raw & 0xC000) != 0x4000)
                continue;
            // The row's first four bytes are read as a pointer, with the page in the high 24 bits
            // and the row in the low 8; 0x00001D04 names row 4 of page 29. The first match wins.
            const quint32 pointer = Get32(file, at + (raw & 0x1FFF));
            if (pointer >> 8 == page && int(pointer & 0xFF) == row)
                return {quint32(at / PageSize), i};
        }
    }
    Fail(QStringLiteral("no overflow row points to row %1 on page %2").arg(row).arg(page));
}

QMap<QString, TableExport> ExportAll(const QString& path)
{
    QMap<QString, TableExport> tables;
    // mdb-tables -1 lists one name per line, and -S adds the system tables.
    const QStringList names =
        QString::fromUtf8(
            Run(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), QStringLiteral("-S"), path}))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& name : names) {
        // Tab-separated output, with NULL as <NULL>, binary cells as hex and dates in one fixed
        // format, so two exports compare as text.
        const QByteArray csv =
            Run(QStringLiteral("mdb-export"),
                {QStringLiteral("-Q"), QStringLiteral("-e"), QStringLiteral("-d"),
                 QStringLiteral("\t"), QStringLiteral("-0"), QStringLiteral("<NULL>"),
                 QStringLiteral("-b"), QStringLiteral("hex"), QStringLiteral("-T"),
                 QStringLiteral("%Y-%m-%d %H:%M:%S"), path, name});
        TableExport rows;
        // Empty lines are dropped; the first kept line is the header.
        for (const QString& line : QString::fromUtf8(csv).split(QLatin1Char('\n')))
            if (!line.isEmpty())
                rows.append(line.split(QLatin1Char('\t')));
        tables.insert(name, rows);
    }
    return tables;
}

QString CompareExports(const QMap<QString, TableExport>& before,
                       const QMap<QString, TableExport>& after,
                       const std::vector<CellChange>& changes)
{
    // QMap keys come out sorted, so only the set of table names is compared, not their order.
    if (before.keys() != after.keys())
        return QStringLiteral("the list of tables changed");
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // A copy of the earlier export, into which the expected changes are written.
        TableExport expected = it.value();
        const TableExport& actual = after.value(it.key());
        if (it.key() == QLatin1String("QSOs")) {
            const QStringList& header = expected.value(0);
            const qsizetype numberAt = header.indexOf(QStringLiteral("QSO_Number"));
            // Each change overwrites its column in every QSOs row whose QSO_Number cell equals its
            // number; a change that matches no row is reported.
            for (const CellChange& change : changes) {
                const qsizetype columnAt = header.indexOf(change.Column);
                bool found = false;
                for (qsizetype r = 1; r < expected.size(); ++r)
                    if (expected[r].value(numberAt) == QString::number(change.QsoNumber)) {
                        expected[r][columnAt] = change.Value;
                        found = true;
                    }
                if (columnAt < 0 || !found)
                    return QStringLiteral("QSO %1 or column %2 not exported")
                        .arg(change.QsoNumber)
                        .arg(change.Column);
            }
        }
        // In the messages, row 0 is the header.
        if (expected.size() != actual.size())
            return QStringLiteral("table %1 has %2 rows instead of %3")
                .arg(it.key())
                .arg(actual.size())
                .arg(expected.size());
        for (qsizetype r = 0; r < expected.size(); ++r)
            if (expected[r] != actual[r])
                return QStringLiteral("table %1, row %2: [%3] instead of [%4]")
                    .arg(it.key())
                    .arg(r)
                    .arg(actual[r].join(QLatin1Char('|')), expected[r].join(QLatin1Char('|')));
    }
    return {};
}

} // namespace PageWriterTest
