#pragma once

#include <QByteArray>

// The one-line progress display of a download on a terminal: the detail pages read, of how
// many, at what rate and the time left, e.g. "Detail pages: 120/480  4.0/s  1:30 left".
// Before the first page and before a second has passed no rate or time is shown.
QByteArray TerminalProgressLine(int position, int maximum, qint64 elapsedMs);
