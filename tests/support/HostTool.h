#pragma once

#include <QByteArray>

// What the tests read of the programs they run (the program of this build, libmdb's mdb-tables
// and mdb-export), the same way on every system.
namespace HostTool {

// What a program wrote to its standard output or error, with the line ends of the system's text
// streams (CR LF on Windows) made LF.
QByteArray ConsoleText(QByteArray text);
// Whether the test runs under Wine, whose network stack differs from Windows' in what a test
// can see (a refused connection, a dropped one).
bool UnderWine();
// The longest path that libmdb can open, through the C library's fopen(): MAX_PATH less its
// terminating NUL on Windows; 0 where there is no such limit.
int LongestLibraryPath();
// The Qt platform that a test of fonts runs on: Windows' own, whose fonts need no display (the
// offscreen platform has none under Wine); empty: the test's default.
QByteArray FontPlatform();

} // namespace HostTool
