#pragma once

#include <QString>

// A small editor for INI files that keeps every other line of the file as it was: comments,
// other sections, other keys and their spelling, and the line ends. Section and key names
// compare without regard to case. Values are single-line texts, stored as UTF-8.
//
// Writing creates the file and the section when they are missing, and replaces the whole
// file safely (a temporary file renamed over it), so a failed write leaves the old file.
// A failure raises "Unable to write to <path>".
QString IniReadString(const QString& path, const QString& section, const QString& key,
                      const QString& defaultValue);
// A hand-set number of a key: its value when that is a positive whole number, else `fallback`
// (also when the file cannot be read; that is reported where the other settings are read).
int IniReadPositiveNumber(const QString& path, const QString& section, const QString& key,
                          int fallback);
bool IniHasKey(const QString& path, const QString& section, const QString& key);
void IniWriteString(const QString& path, const QString& section, const QString& key,
                    const QString& value);
void IniRemoveKey(const QString& path, const QString& section, const QString& key);
