#include "HostTool.h"

namespace HostTool {

QByteArray ConsoleText(QByteArray text)
{
    return text.replace("\r\n", "\n");
}

} // namespace HostTool
