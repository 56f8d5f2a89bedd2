#pragma once

#include <QStringView>

// The home call of a call sign that may carry a portable prefix or suffix ("DL/W1ABC",
// "W1ABC/P", "VP2E/K1XX/P"): of the parts between the slashes, the longest one that holds a
// letter and a digit (on a tie the later one, as a prefix comes first), else the longest part.
QStringView HomeCall(QStringView call);

// Whether two call signs have the same home call, letter case ignored.
bool SameHomeCall(QStringView a, QStringView b);
