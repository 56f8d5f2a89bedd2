#pragma once

#include "logbook/LogbookQso.h"
#include "reconcile/CreditFacts.h"

#include <QString>
#include <QStringList>

// What differs between a credit and a QSO of the logbook, in words: "call W1AW/P in the log",
// "band 17M in the log", "mode SSB in the credit, USB in the log", "begins 30 s earlier" (any
// difference to the second; in days for a card credit), "DXCC 291 in the log", "station
// callsign K1ABC/P in the log". `ownCall` is the station callsign expected in the log (empty:
// none is named).
QStringList QsoDifferences(const CreditFacts& credit, const LogbookQso& qso,
                           const QString& ownCall);

// "30 s", "47 min", "2 h 5 min 10 s", "3 days" (a day or more, to the nearest day): a time span
// given in seconds (not negative).
QString TimeSpanWords(qint64 seconds);
