#pragma once

#include "progress/ProgressMatrix.h"

#include <QStringList>

#include <vector>

// One line of the totals: credited, credited + confirmed or worked, of the current or of the
// deleted entities, per column.
struct ProgressTotalsLine
{
    QString Label; // "Current, credited"
    const std::array<int, ProgressColumns::Count>* Counts = nullptr; // into the totals
};

// The six lines in their order (the console's, the window's and the page's).
std::vector<ProgressTotalsLine> ProgressTotalsLines(const ProgressTotals& totals);

// The totals as a plain-text table for the console: the entities, a header line of the columns,
// the six lines, then the Challenge line.
QStringList ProgressTotalsText(const ProgressTotals& totals);
