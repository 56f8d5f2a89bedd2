#pragma once

#include <QFont>
#include <QString>

// The log pane's font: the family asked for ("Courier New" for the pane) at pixelSize, when
// what the system gives for it is fixed pitch; otherwise the system's fixed-pitch font at that
// size (a system without Courier New may substitute a proportional font, and the columns of the
// log lines would not line up); failing that too, the first fixed-pitch family installed.
QFont FixedPitchFont(const QString& family, int pixelSize);
