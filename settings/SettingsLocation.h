#pragma once

#include <QString>

// Where the program keeps its settings file. Beside the program file, with the program's base
// name and ".ini", when that folder is writable or a settings file already lies there (a
// portable copy keeps its settings with it); otherwise "dxcc-credits.ini" in the user's
// configuration folder (on Linux ~/.config/dxcc-credits/). The secret-storage entry of the
// password is keyed by the same path.
QString SettingsFilePathFor(const QString& programPath);

// The settings file beside the program file, whether or not it is used.
QString PortableSettingsFilePath(const QString& programPath);

// The credit file when the settings file names none: beside the program file, with the
// program's base name and ".adi", when the settings file lies there too; otherwise
// "dxcc-credits.adi" in the user's documents folder (the home folder where there is none).
QString DefaultCreditFilePath(const QString& programPath);
