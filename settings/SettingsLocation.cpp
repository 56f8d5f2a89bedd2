/*
 * Decides where the settings file and the default credit file live, from the program's path and
 * the system program folders. An installed program gets the user's configuration folder, seeded
 * once through CopyStartState. Any other copy gets the file beside it when that file exists or its
 * folder is writable. DefaultCreditFilePath follows whichever place was chosen.
 */
#include "settings/SettingsLocation.h"

#include "platform/NativeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const char* const ConfigFolderName = "dxcc-credits";
const char* const ConfigFileName = "dxcc-credits.ini";
const char* const CreditFileName = "dxcc-credits.adi";
// 1 << 20 is 1,048,576 bytes; a larger start file is not copied at all.
constexpr qint64 MaxStartStateBytes = 1 << 20; // a settings file is a few hundred bytes

QString BesideProgram(const QString& programPath, const QString& extension)
{
    // completeBaseName drops only the last suffix, so /opt/app/prog.exe with ".ini" gives
    // /opt/app/prog.ini.
    const QFileInfo program(programPath);
    return QDir::toNativeSeparators(program.absolutePath() + u'/' + program.completeBaseName() +
                                    extension);
}

QString UserSettingsFilePath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir::toNativeSeparators(config + u'/' + QLatin1String(ConfigFolderName) + u'/' +
                                    QLatin1String(ConfigFileName));
}

// The user's settings file starts as a copy of the one beside the installed program. A new
// file of the user's own, whatever the original's permissions; nothing when that cannot be read.
void CopyStartState(const QString& from, const QString& to)
{
    QFile source(from);
    // An unreadable or oversized source, or a folder that cannot be made, leaves no user file. A
    // partial write is discarded, because QSaveFile replaces the target only on commit.
    if (!source.open(QIODevice::ReadOnly) || source.size() > MaxStartStateBytes)
        return;
    const QByteArray bytes = source.readAll();
    if (!QDir().mkpath(QFileInfo(to).absolutePath()))
        return;
    QSaveFile target(to);
    if (target.open(QIODevice::WriteOnly) && target.write(bytes) == bytes.size())
        target.commit();
}

} // namespace

bool InsideSystemFolder(const QString& programPath, const QStringList& systemFolders)
{
    const QString program = QDir::cleanPath(QFileInfo(programPath).absoluteFilePath());
    for (const QString& folder : systemFolders) {
        // An empty entry is skipped: with the slash added it would become "/" and hold every
        // absolute path.
        if (folder.isEmpty())
            continue;
        QString inside = QDir::cleanPath(QDir::fromNativeSeparators(folder));
        // The trailing slash keeps /usr from matching /usrlocal/prog, while /usr/local/bin/prog
        // still matches "/usr/".
        if (!inside.endsWith(u'/'))
            inside += u'/';
        if (program.startsWith(inside, FileNameCase()))
            return true;
    }
    return false;
}

QString PortableSettingsFilePath(const QString& programPath)
{
    return BesideProgram(programPath, QStringLiteral(".ini"));
}

QString SettingsFilePathFor(const QString& programPath, const QStringList& systemFolders)
{
    const QString portable = PortableSettingsFilePath(programPath);
    if (InsideSystemFolder(programPath, systemFolders)) {
        const QString user = UserSettingsFilePath();
        // The user's path is returned even when the copy fails or there was nothing to copy.
        if (!QFileInfo::exists(user) && QFileInfo(portable).isFile())
            CopyStartState(portable, user);
        return user;
    }
    if (QFileInfo::exists(portable) ||
        NativeFile::FolderWritable(QFileInfo(programPath).absolutePath()))
        return portable;
    return UserSettingsFilePath();
}

QString DefaultCreditFilePath(const QString& programPath, const QStringList& systemFolders)
{
    // Compared with the chosen settings path, so the credit file sits beside the program only when
    // the settings file does.
    if (SettingsFilePathFor(programPath, systemFolders) == PortableSettingsFilePath(programPath))
        return BesideProgram(programPath, QStringLiteral(".adi"));
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir::toNativeSeparators(folder + u'/' + QLatin1String(CreditFileName));
}
