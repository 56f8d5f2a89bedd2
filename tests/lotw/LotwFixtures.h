#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Reads a page from the test data of the lotw library.
inline QByteArray ReadLotwFixture(const QString& name)
{
    QFile file(QStringLiteral(DXCC_TEST_DATA "/lotw/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    return file.readAll();
}
