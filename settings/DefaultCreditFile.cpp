/*
 * Derives the default credit file path from the program's folder and complete base name, with
 * ".adi" appended.
 */
#include "settings/DefaultCreditFile.h"

#include <QDir>
#include <QFileInfo>

QString DefaultCreditFilePath(const QString& programPath)
{
    const QFileInfo program(programPath);
    return QDir::toNativeSeparators(program.absolutePath() + u'/' + program.completeBaseName() +
                                    QStringLiteral(".adi"));
}
