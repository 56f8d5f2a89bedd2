#pragma once

#include <QString>

// The download's own keys of the settings file, which only a hand edit sets.

// "LotwBaseAddress", or the LoTW site when the key is missing; not checked yet.
QString LotwBaseAddressSetting(const QString& settingsPath);

// "PageTimeout" in seconds, or 60 when the key is missing, not a positive number, or the
// settings file cannot be read.
int PageTimeoutSetting(const QString& settingsPath);

// "RetryWaitMsPerSecond": how many milliseconds each second of the waits after a refusal
// lasts, or 1000 when the key is missing or not a positive number. Tests and the demo shorten
// the waits with it.
int RetryWaitMsPerSecondSetting(const QString& settingsPath);
