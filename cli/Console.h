#pragma once

#include <QString>

#include <cstdio>

// The command line's console: whether a stream is a terminal (a console window on Windows),
// and reading a line that the terminal does not echo.
class Console
{
public:
    static bool IsTerminal(std::FILE* stream);
    // Whether the two streams write to the same place: one terminal, or one file or pipe (as
    // after "2>&1"), so that a line written to both would show twice.
    static bool SameDestination(std::FILE* a, std::FILE* b);
    // One line of `in`, without its line end (LF or CR LF); a terminal does not echo it.
    static QString ReadSecretLine(std::FILE* in);
    // The window is about to open: a console that the system opened for this program alone
    // (Windows does so for a console program started from the Start menu) is closed, so that
    // no empty console stands beside the window. A console the program was started from stays.
    static void ReleaseOwnConsole();

private:
    static QString ReadLine(std::FILE* in);
};
