#include "HostTool.h"

namespace HostTool {

QByteArray ConsoleText(QByteArray text)
{
    return text;
}

} // namespace HostTool
