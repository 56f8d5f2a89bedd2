#pragma once

#include "logbook/LogbookQso.h"
#include "reconcile/CreditFacts.h"

#include <QString>
#include <QStringList>

// What differs between a credit and a QSO of the logbook, in words: "call W1AW/P in the log",
// "band 17M in the log", "mode SSB in the credit, USB in the log", "begins 47 min later",
// "DXCC 291 in the log", "station callsign K1ABC/P in the log". `ownCall` is the station
// callsign expected in the log (empty: none is named).
QStringList QsoDifferences(const CreditFacts& credit, const LogbookQso& qso,
                           const QString& ownCall);

// "47 min", "2 h 5 min", "3 days": a time span given in minutes (not negative).
QString TimeSpanWords(qint64 minutes);
