#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// One credit linked by hand to a QSO of the logbook.
struct HandLink
{
    QString RecordLine; // the credit's record line exactly as in the credit file
    qint64 QsoNumber = 0;
    QDateTime Linked; // when the link was made, UTC
};

// The credits linked by hand, kept beside the credit file in
// "<credit file name without extension>-links.csv" (UTF-8, a header row, RFC 4180): the
// record line, the QSO number and when it was linked (ISO 8601, UTC). The record line is the
// key, so a new download that writes the same credit keeps its link.
class LinksFile
{
public:
    static QString PathFor(const QString& creditFile);

    // No links yet; Save() writes them to path.
    explicit LinksFile(const QString& path) : path(path) {}

    // Reads the file; a missing file holds no links. A file that cannot be read or is damaged
    // (not UTF-8, another header, a row that is not a link, a record line twice) raises an
    // error naming the file and the row, and nothing is read.
    static LinksFile Read(const QString& path);

    const QList<HandLink>& Links() const { return links; }
    bool IsEmpty() const { return links.isEmpty(); }
    const HandLink* Find(const QByteArray& recordLine) const;
    // Links the record line, replacing a link it had.
    void Set(const QByteArray& recordLine, qint64 qsoNumber, const QDateTime& when);
    // False when the record line had no link.
    bool Remove(const QByteArray& recordLine);

    // Replaces the file as a whole: a failed or cut-off save leaves the one before as it was.
    void Save() const;

private:
    QString path;
    QList<HandLink> links;
};
