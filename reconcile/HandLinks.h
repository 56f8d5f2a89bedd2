#pragma once

#include "logbook/LogbookQso.h"
#include "reconcile/LinksFile.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

// The credits linked by hand, as one reconciliation uses them: the link of a credit line, the
// QSO it names when that QSO is still in the logbook with the credit's call, and the links an
// exact match has made needless, which leave the file at the end.
class HandLinks
{
public:
    // Reads the links file of the credit file; a damaged one gives Warning() and no link.
    explicit HandLinks(const QString& creditFile);

    // The log line about a links file that could not be read; empty when it was read.
    const QByteArray& Warning() const { return warning; }
    // Whether the file held any link.
    bool Any() const { return !file.IsEmpty(); }

    const HandLink* Find(const QByteArray& recordLine) const { return file.Find(recordLine); }
    // The position in qsos of the QSO the link names, when the logbook has it and its call is
    // the credit's, portable prefixes and suffixes ignored.
    std::optional<std::size_t> LinkedQso(const HandLink& link, const QByteArray& call,
                                         const std::vector<LogbookQso>& qsos);
    // The credit matched exactly: its link goes.
    void Drop(const QByteArray& recordLine) { dropped << recordLine; }
    // Writes the links file without the links dropped, read again so that a link made
    // meanwhile stays. Errors are raised.
    void SaveDropped() const;

private:
    QString path;
    QByteArray warning; // before file, which fills it
    LinksFile file;
    QByteArrayList dropped;
    QHash<qint64, std::size_t> byNumber; // built when a link is first looked up
};

// The position of the QSO with that number in qsos, if any.
std::optional<std::size_t> QsoPosition(const std::vector<LogbookQso>& qsos, qint64 number);
