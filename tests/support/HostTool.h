#pragma once

#include <QByteArray>
#include <QString>

// The tools of the machine that runs the tests (xz, openssl, Debian's mdb-tables and mdb-export,
// the independent reader that checks the logbook writes). A Windows test under Wine runs the
// Linux tools themselves, which Wine starts like any program, and names its files to them as
// Linux paths.
namespace HostTool {

// What to start for the tool `name`.
QString Program(const QString& name);
// `path` as the tools see it.
QString Path(const QString& path);
// What a program of this build wrote to its console, with the system's line ends (CR LF on
// Windows) made LF.
QByteArray ConsoleText(QByteArray text);

} // namespace HostTool
