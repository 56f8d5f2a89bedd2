#pragma once

#include "logbook/LogbookQso.h"

#include <QDateTime>
#include <QString>

#include <vector>

class MarkedQsoCheck;

// Asking for a QSO's credit mark to be taken back at the next Write, and taking the ask back,
// as the review window and the command line do it (see UnmarksFile): each checks first and
// raises an error that says what is wrong, and then nothing is written; otherwise the unmarks
// file is written at once.

// Backs, in check, every QSO of qsos that a credit of the credit file matches as Verify matches
// them, the credits linked by hand included. Errors (a credit file that cannot be read, a bad
// credit line) are raised.
void BackCredits(const QString& creditFile, const std::vector<LogbookQso>& qsos,
                 MarkedQsoCheck& check);

// Adds the QSO with that number to the unmarks file; an error when the logbook has no such QSO,
// when it holds no V, or when a credit of the file backs each of its V.
void UnmarkQso(const QString& creditFile, const std::vector<LogbookQso>& qsos, qint64 qsoNumber,
               const QDateTime& when);

// Removes the QSO from the unmarks file; an error when it is not there.
void UndoUnmark(const QString& creditFile, qint64 qsoNumber);
