/*
 * Gives the POSIX folders of installed programs and case-sensitive file-name comparison.
 */
#include "settings/SettingsLocation.h"

QStringList SystemProgramFolders()
{
    return {QStringLiteral("/usr"), QStringLiteral("/opt")}; // /usr/local lies inside /usr
}

Qt::CaseSensitivity FileNameCase()
{
    return Qt::CaseSensitive;
}
