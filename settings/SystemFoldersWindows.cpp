#include "settings/SettingsLocation.h"

#include <QDir>

QStringList SystemProgramFolders()
{
    // The 64-bit and the 32-bit Program Files folders, as the system names them.
    QStringList folders;
    for (const char* name : {"ProgramW6432", "ProgramFiles", "ProgramFiles(x86)"}) {
        const QString folder = QDir::fromNativeSeparators(qEnvironmentVariable(name));
        if (!folder.isEmpty() && !folders.contains(folder, Qt::CaseInsensitive))
            folders << folder;
    }
    return folders;
}

Qt::CaseSensitivity FileNameCase()
{
    return Qt::CaseInsensitive;
}
