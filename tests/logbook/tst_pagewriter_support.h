#pragma once

#include "logbook/JetPageWriter.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <utility>
#include <vector>

// Helpers of the page writer tests. They read the fixtures through libmdb and mdb-export, never
// through the code under test. Failures throw std::runtime_error.
namespace PageWriterTest {

// The text of the std::runtime_error `action` throws; "(no refusal)" when it throws none.
QString Message(const std::function<void()>& action);
// Copies logbook fixture `name` into `dir` as a writable file named `as` (default: `name`).
QString CopyFixture(const QTemporaryDir& dir, const QString& name, const QString& as = {});
QByteArray FileBytes(const QString& path);
void WriteFileBytes(const QString& path, const QByteArray& bytes);
// The numbers of the 4,096-byte pages in which two versions of a file differ.
QList<quint32> ChangedPages(const QByteArray& before, const QByteArray& after);

// A row of table QSOs as a libmdb table scan meets it.
struct LocatedQso
{
    quint32 Page = 0;
    int Row = 0;
    // Call, Band and Mode as text (QVariant() when empty or NULL) and QSO_Begin as the stored
    // double: what the reconciliation expects the row to hold.
    std::vector<JetExpectedCell> Expect;
};
LocatedQso LocateQso(const QString& path, int qsoNumber);
// The overflow row that points to the row at (page, row): its page and row number.
std::pair<quint32, int> PointerTo(const QString& path, quint32 page, int row);

// Every table of the file, system tables included, as mdb-export writes it: one list of cells a
// row, NULL as "<NULL>", the header row first.
using TableExport = QList<QStringList>;
QMap<QString, TableExport> ExportAll(const QString& path);
struct CellChange
{
    int QsoNumber = 0;
    QString Column;
    QString Value; // as mdb-export writes it
};
// Empty when `after` equals `before` except for the changed cells of table QSOs; otherwise a
// description of the first difference.
QString CompareExports(const QMap<QString, TableExport>& before,
                       const QMap<QString, TableExport>& after,
                       const std::vector<CellChange>& changes);

} // namespace PageWriterTest
