#pragma once

#include <QString>
#include <QStringList>

// The folders that installed programs live in: /usr (with /usr/local) and /opt on Linux, the
// Program Files folders on Windows.
QStringList SystemProgramFolders();

// How the system compares file names: case-blind on Windows.
Qt::CaseSensitivity FileNameCase();

// Whether the program file lies inside one of the folders (names compared as the system does).
bool InsideSystemFolder(const QString& programPath, const QStringList& systemFolders);

// Where the program keeps its settings file.
//
// An installed program, one inside a folder of SystemProgramFolders(), keeps it in the user's
// configuration folder always ("dxcc-credits.ini" in ~/.config/dxcc-credits/ on Linux,
// %LOCALAPPDATA%\dxcc-credits\ on Windows), whoever runs it, administrators and root
// included. A settings file beside such a program (put there by a packager or an older version)
// is only the start state of a user who has none yet: it is copied to the user's folder once
// and never written.
//
// Any other copy (the zip's, a build folder) keeps its settings beside the program file, with
// the program's base name and ".ini", when that folder is writable or a settings file already
// lies there (a portable copy keeps its settings with it); otherwise in the user's folder too.
// The secret-storage entry of the password is keyed by the same path.
QString SettingsFilePathFor(const QString& programPath,
                            const QStringList& systemFolders = SystemProgramFolders());

// The settings file beside the program file, whether or not it is used.
QString PortableSettingsFilePath(const QString& programPath);

// The credit file when the settings file names none: beside the program file, with the
// program's base name and ".adi", when the settings file lies there too; otherwise
// "dxcc-credits.adi" in the user's documents folder (the home folder where there is none).
QString DefaultCreditFilePath(const QString& programPath,
                              const QStringList& systemFolders = SystemProgramFolders());
