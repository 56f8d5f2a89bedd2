#pragma once

#include "logbook/LogbookQso.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

// Linking a credit to a QSO by hand, and removing the link, as the review window and the
// command line do it: each checks first and raises an error that says what is wrong, and then
// nothing is written; otherwise the links file (see LinksFile) is written at once.

// The record line at that line number of the credit file (the first line being 1); an error
// when the line is no credit the reconciliation reads.
QByteArray CreditRecordAt(const QString& creditFile, qsizetype line);

// Links the record to the QSO with that number, which the logbook must have with the credit's
// call (portable prefixes and suffixes ignored).
void LinkCredit(const QString& creditFile, const QByteArray& record,
                const std::vector<LogbookQso>& qsos, qint64 qsoNumber, const QDateTime& when);

// An error when the record already matches exactly one QSO of the logbook, as Verify counts
// them: a link would change nothing. line: its number, for the message.
void RefuseNeedlessLink(const QByteArray& record, const std::vector<LogbookQso>& qsos,
                        qsizetype line);

// Removes the record's link; an error when it has none. line: its number, for the message.
void UnlinkCredit(const QString& creditFile, const QByteArray& record, qsizetype line);
