#pragma once

#include <QString>

// The reconciliation's own key of the settings file, which only a hand edit sets.

// "LogbookWaitMsPerSecond": how many milliseconds each second of the wait for another Write on
// the logbook lasts, or 1000 when the key is missing or not a positive number. Tests shorten
// the wait with it.
int LogbookWaitMsPerSecondSetting(const QString& settingsPath);
