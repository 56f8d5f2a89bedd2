#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// One QSO whose credit mark the next Write takes back ("V" to "Y").
struct Unmark
{
    qint64 QsoNumber = 0;
    QDateTime Unmarked; // when it was asked for, UTC
};

// The QSOs to unmark at the next Write, kept beside the credit file in
// "<credit file name without extension>-unmarks.csv" (UTF-8, a header row, RFC 4180): the QSO
// number and when it was asked for (ISO 8601, UTC). Write removes the rows it has done.
class UnmarksFile
{
public:
    static QString PathFor(const QString& creditFile);

    explicit UnmarksFile(const QString& path) : path(path) {}

    // Reads the file; a missing file holds none. A file that cannot be read or is damaged (not
    // UTF-8, another header, a row that is not a QSO number and a time, a QSO twice) raises an
    // error naming the file and the row, and nothing is read.
    static UnmarksFile Read(const QString& path);

    const QList<Unmark>& Unmarks() const { return unmarks; }
    bool IsEmpty() const { return unmarks.isEmpty(); }
    bool Contains(qint64 qsoNumber) const;
    // Adds the QSO, keeping the time it was first asked for.
    void Add(qint64 qsoNumber, const QDateTime& when);
    // False when the QSO was not in the file.
    bool Remove(qint64 qsoNumber);

    // Replaces the file as a whole (an empty list removes it); a failed or cut-off save leaves
    // the one before as it was.
    void Save() const;

private:
    QString path;
    QList<Unmark> unmarks;
};
