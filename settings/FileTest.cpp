/*
 * Two path checks built on QFileInfo: FileExists rejects empty paths and folders, and
 * FolderNotFile gives a message only for an existing folder.
 */
#include "settings/FileTest.h"

#include <QDir>
#include <QFileInfo>

bool FileExists(const QString& path)
{
    // An empty path is handled here rather than passed to QFileInfo.
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

QString FolderNotFile(const QString& path, const QString& kind)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return {};
    return QStringLiteral("%1 is a folder, not a %2").arg(QDir::toNativeSeparators(path), kind);
}
