/*
 * Keeps the QSO numbers to unmark in a CSV beside the credit file. Read loads and checks the file
 * through CsvFile. Add, Remove and Contains change only the list in memory. Save writes the whole
 * list back, or deletes the file when the list is empty.
 */
#include "reconcile/UnmarksFile.h"

#include "adif/SafeFile.h"
#include "reconcile/CsvFile.h"
#include "reconcile/CsvText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

const QStringList Header = {QStringLiteral("QSO number"), QStringLiteral("unmarked (UTC)")};

[[noreturn]] void Damaged(const QString& path, qsizetype row, const QString& what)
{
    CsvFile::Damaged(QStringLiteral("unmarks"), path, row, what);
}

} // namespace

QString UnmarksFile::PathFor(const QString& creditFile)
{
    const QFileInfo info(creditFile);
    // completeBaseName drops only the last extension: "credits.lotw.adi" becomes
    // "credits.lotw-unmarks.csv".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-unmarks.csv"));
}

UnmarksFile UnmarksFile::Read(const QString& path)
{
    UnmarksFile file(path);
    const std::optional<QList<QStringList>> rows =
        CsvFile::Read(path, Header, QStringLiteral("unmarks"));
    // No rows means the file was missing, which counts as an empty list.
    if (!rows)
        return file;
    for (qsizetype i = 0; i < rows->size(); ++i) {
        const QStringList& cells = rows->at(i);
        // The first data row is row 2 of the file, as an editor would number it.
        const qsizetype row = i + 2; // after the header, from 1
        Unmark unmark;
        bool ok = false;
        unmark.QsoNumber = cells[0].toLongLong(&ok);
        unmark.Unmarked = QDateTime::fromString(cells[1], Qt::ISODate);
        // Zero and negative numbers are refused along with text that is not a number; Damaged does
        // not return, so no partial list escapes.
        if (!ok || unmark.QsoNumber <= 0)
            Damaged(path, row, QStringLiteral("\"%1\" is no QSO number").arg(cells[0]));
        if (!unmark.Unmarked.isValid())
            Damaged(path, row, QStringLiteral("\"%1\" is no date and time").arg(cells[1]));
        // Duplicates are found by a linear search over the rows read so far.
        if (file.Contains(unmark.QsoNumber))
            Damaged(path, row, QStringLiteral("the QSO of an earlier row"));
        file.unmarks << unmark;
    }
    return file;
}

bool UnmarksFile::Contains(qint64 qsoNumber) const
{
    for (const Unmark& unmark : unmarks)
        if (unmark.QsoNumber == qsoNumber)
            return true;
    return false;
}

void UnmarksFile::Add(qint64 qsoNumber, const QDateTime& when)
{
    // A second Add for the same QSO is ignored, so the first request's time stays; times are kept
    // in UTC.
    if (!Contains(qsoNumber))
        unmarks << Unmark{qsoNumber, when.toUTC()};
}

bool UnmarksFile::Remove(qint64 qsoNumber)
{
    return unmarks.removeIf([&](const Unmark& unmark) { return unmark.QsoNumber == qsoNumber; }) >
           0;
}

void UnmarksFile::Save() const
{
    if (unmarks.isEmpty()) {
        if (QFile::exists(path) && !QFile::remove(path))
            throw std::runtime_error(QStringLiteral("Cannot remove file %1")
                                         .arg(QDir::toNativeSeparators(path))
                                         .toStdString());
        // Reached even when no file existed, after the removal has succeeded.
        SyncFolderOf(path);
        return;
    }
    QString text = CsvRow(Header);
    for (const Unmark& unmark : unmarks)
        text += CsvRow({QString::number(unmark.QsoNumber),
                        unmark.Unmarked.toUTC().toString(Qt::ISODate)});
    // The header is always written first, and each time is written again as ISO 8601 UTC.
    ReplaceFileContents(path, text.toUtf8());
}
