#include "settings/SettingsLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {

const char* const ConfigFolderName = "dxcc-credits";
const char* const ConfigFileName = "dxcc-credits.ini";

bool FolderWritable(const QString& folder)
{
    // access() asks the kernel, so a read-only mount or a root-owned folder answers no.
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

} // namespace

QString PortableSettingsFilePath(const QString& programPath)
{
    const QFileInfo program(programPath);
    return QDir::toNativeSeparators(program.absolutePath() + u'/' + program.completeBaseName() +
                                    QStringLiteral(".ini"));
}

QString SettingsFilePathFor(const QString& programPath)
{
    const QString portable = PortableSettingsFilePath(programPath);
    if (QFileInfo::exists(portable) || FolderWritable(QFileInfo(programPath).absolutePath()))
        return portable;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir::toNativeSeparators(config + u'/' + QLatin1String(ConfigFolderName) + u'/' +
                                    QLatin1String(ConfigFileName));
}
