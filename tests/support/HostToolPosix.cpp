/*
 * Outside Windows: output kept as written, no Wine, no path limit, the default platform.
 */
#include "HostTool.h"

namespace HostTool {

QByteArray ConsoleText(QByteArray text)
{
    return text;
}

bool UnderWine()
{
    return false;
}

int LongestLibraryPath()
{
    return 0;
}

QByteArray FontPlatform()
{
    return {};
}

} // namespace HostTool
