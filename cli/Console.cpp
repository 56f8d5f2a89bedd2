/*
 * Reads one line byte by byte up to LF or the end of input, drops a trailing CR and decodes it as
 * UTF-8.
 */
#include "cli/Console.h"

#include <QByteArray>

QString Console::ReadLine(std::FILE* in)
{
    QByteArray line;
    for (int c = std::fgetc(in); c != EOF && c != '\n'; c = std::fgetc(in))
        line += char(c);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}
