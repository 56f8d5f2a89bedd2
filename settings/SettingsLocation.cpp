#include "settings/SettingsLocation.h"

#include "platform/NativeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const char* const ConfigFolderName = "dxcc-credits";
const char* const ConfigFileName = "dxcc-credits.ini";
const char* const CreditFileName = "dxcc-credits.adi";

} // namespace

QString BesideProgram(const QString& programPath, const QString& extension)
{
    const QFileInfo program(programPath);
    return QDir::toNativeSeparators(program.absolutePath() + u'/' + program.completeBaseName() +
                                    extension);
}

QString PortableSettingsFilePath(const QString& programPath)
{
    return BesideProgram(programPath, QStringLiteral(".ini"));
}

QString SettingsFilePathFor(const QString& programPath)
{
    const QString portable = PortableSettingsFilePath(programPath);
    if (QFileInfo::exists(portable) || NativeFile::FolderWritable(QFileInfo(programPath).absolutePath()))
        return portable;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir::toNativeSeparators(config + u'/' + QLatin1String(ConfigFolderName) + u'/' +
                                    QLatin1String(ConfigFileName));
}

QString DefaultCreditFilePath(const QString& programPath)
{
    if (SettingsFilePathFor(programPath) == PortableSettingsFilePath(programPath))
        return BesideProgram(programPath, QStringLiteral(".adi"));
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir::toNativeSeparators(folder + u'/' + QLatin1String(CreditFileName));
}
