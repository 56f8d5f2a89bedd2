/*
 * Finds an existing lock file beside a database by listing its folder, hidden and system files
 * included, and matching names case-insensitively, so "LOG.LDB" matches "log.mdb".
 */
#include "logbook/AccessLockFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

QString AccessLockFile::Find(const QString& database)
{
    const QFileInfo info(database);
    const QString lockName = info.completeBaseName() + QStringLiteral(".ldb");
    const QStringList entries = info.dir().entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries)
        if (entry.compare(lockName, Qt::CaseInsensitive) == 0)
            return info.dir().filePath(entry);
    return {};
}
