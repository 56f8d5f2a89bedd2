#pragma once

#include <QString>

// The credit file when the settings file names none: beside the program file, with the
// program's base name and ".adi".
QString DefaultCreditFilePath(const QString& programPath);
