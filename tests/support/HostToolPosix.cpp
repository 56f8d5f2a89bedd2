#include "HostTool.h"

namespace HostTool {

QString Program(const QString& name)
{
    return name;
}

QString Path(const QString& path)
{
    return path;
}

QByteArray ConsoleText(QByteArray text)
{
    return text;
}

} // namespace HostTool
