#pragma once

#include <QByteArray>

// What the tests compare of the programs of this build, the same way on every system.
namespace HostTool {

// What a program of this build wrote to its console, with the system's line ends (CR LF on
// Windows) made LF.
QByteArray ConsoleText(QByteArray text);

} // namespace HostTool
