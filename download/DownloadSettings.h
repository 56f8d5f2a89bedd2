#pragma once

#include <QString>

// The download's own keys of the settings file, which only a hand edit sets.

// "LotwBaseAddress", or the LoTW site when the key is missing; not checked yet.
QString LotwBaseAddressSetting(const QString& settingsPath);

// "PageTimeout" in seconds, or 60 when the key is missing, not a positive number, or the
// settings file cannot be read.
int PageTimeoutSetting(const QString& settingsPath);
