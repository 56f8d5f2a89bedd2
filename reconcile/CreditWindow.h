#pragma once

#include "reconcile/CreditFacts.h"

#include <QtGlobal>

#include <utility>

struct TQsl;

// The times a logbook QSO may begin at to match the credit, both ends included and reduced to
// whole seconds: a card credit's day up to the next midnight, a LoTW credit's time one minute
// either side.
std::pair<double, double> TimeWindow(const TQsl& qsl);

// What the report compares of a credit; line: its line number in the credit file, from 1.
CreditFacts FactsOf(const TQsl& qsl, qsizetype line);
