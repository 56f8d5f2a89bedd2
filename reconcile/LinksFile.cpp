/*
 * Reads, edits and saves the hand links file. Read checks each row and stops at the first bad one
 * with an error naming the file and the row. Find, Set and Remove work on the list in memory,
 * keyed by record line. Save writes the header and every link as UTF-8 CSV, replacing the file.
 * Record lines are held as text converted from the credit file's ANSI bytes, so every lookup
 * converts its key the same way before comparing.
 */
#include "reconcile/LinksFile.h"

#include "adif/CodePage.h"
#include "adif/SafeFile.h"
#include "reconcile/CsvFile.h"
#include "reconcile/CsvText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <stdexcept>

namespace {

// The same header is what Read expects and what Save writes first, so the two stay in step.
const QStringList Header = {QStringLiteral("record line"), QStringLiteral("QSO number"),
                            QStringLiteral("linked (UTC)")};

[[noreturn]] void Damaged(const QString& path, qsizetype row, const QString& what)
{
    // Damaged is declared noreturn, so Read stops at the first bad row and gives back no links.
    CsvFile::Damaged(QStringLiteral("links"), path, row, what);
}

} // namespace

QString LinksFile::PathFor(const QString& creditFile)
{
    const QFileInfo info(creditFile);
    // Example: "C:/qsl/lotw.adi" gives "C:/qsl/lotw-links.csv". completeBaseName drops only the
    // last suffix, so "a.b.adi" gives "a.b-links.csv".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-links.csv"));
}

LinksFile LinksFile::Read(const QString& path)
{
    LinksFile file(path);
    const std::optional<QList<QStringList>> rows =
        CsvFile::Read(path, Header, QStringLiteral("links"));
    // When CsvFile::Read gives none, the file holds no links.
    if (!rows)
        return file;
    QSet<QString> seen;
    for (qsizetype i = 0; i < rows->size(); ++i) {
        const QStringList& cells = rows->at(i);
        // Example: the first data row, i = 0, is reported as row 2.
        const qsizetype row = i + 2; // after the header, from 1
        HandLink link;
        link.RecordLine = cells[0];
        bool ok = false;
        link.QsoNumber = cells[1].toLongLong(&ok);
        link.Linked = QDateTime::fromString(cells[2], Qt::ISODate);
        if (link.RecordLine.isEmpty())
            Damaged(path, row, QStringLiteral("no record line"));
        // The QSO number must be a whole positive number: "0", "-3" and "12a" are all refused.
        if (!ok || link.QsoNumber <= 0)
            Damaged(path, row, QStringLiteral("\"%1\" is no QSO number").arg(cells[1]));
        if (!link.Linked.isValid())
            Damaged(path, row, QStringLiteral("\"%1\" is no date and time").arg(cells[2]));
        // Each record line may appear only once, so that Find has a single answer.
        if (seen.contains(link.RecordLine))
            Damaged(path, row, QStringLiteral("the record line of an earlier row"));
        seen.insert(link.RecordLine);
        file.links << link;
    }
    return file;
}

const HandLink* LinksFile::Find(const QByteArray& recordLine) const
{
    if (links.isEmpty()) // most runs: no conversion of each credit line
        return nullptr;
    const QString key = FromAnsi(recordLine);
    // This is a linear search; Read and Set keep at most one link per record line, so the first
    // hit is the only one.
    for (const HandLink& link : links)
        if (link.RecordLine == key)
            return &link;
    return nullptr;
}

void LinksFile::Set(const QByteArray& recordLine, qint64 qsoNumber, const QDateTime& when)
{
    // Removing first keeps one link per record line; the time is stored in UTC.
    Remove(recordLine);
    links << HandLink{FromAnsi(recordLine), qsoNumber, when.toUTC()};
}

bool LinksFile::Remove(const QByteArray& recordLine)
{
    const QString key = FromAnsi(recordLine);
    // The result is true when at least one link was removed.
    return links.removeIf([&](const HandLink& link) { return link.RecordLine == key; }) > 0;
}

void LinksFile::Save() const
{
    QString text = CsvRow(Header);
    for (const HandLink& link : links)
        text += CsvRow({link.RecordLine, QString::number(link.QsoNumber),
                        link.Linked.toUTC().toString(Qt::ISODate)});
    // The text is written as a whole through ReplaceFileContents. Dates are written in ISO 8601
    // UTC, the form Read parses back.
    ReplaceFileContents(path, text.toUtf8());
}
