/*
 * POSIX side of the console helpers: isatty for terminals, device and inode numbers for one
 * destination, echo switched off around one line read for secrets; no console is released here.
 */
#include "cli/Console.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

bool Console::IsTerminal(std::FILE* stream)
{
    return isatty(fileno(stream));
}

bool Console::SameDestination(std::FILE* a, std::FILE* b)
{
    struct stat first = {}, second = {};
    // A failed fstat on either stream answers no.
    return fstat(fileno(a), &first) == 0 && fstat(fileno(b), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

QString Console::ReadSecretLine(std::FILE* in)
{
    const int fd = fileno(in);
    termios saved = {};
    // When tcgetattr fails the line is read as it is, with echo, and no mode is restored.
    const bool terminal = isatty(fd) && tcgetattr(fd, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also drops input typed but not yet read, so earlier keystrokes do not become
        // part of the secret.
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    const QString line = ReadLine(in);
    if (terminal)
        tcsetattr(fd, TCSAFLUSH, &saved);
    return line;
}

void Console::ReleaseOwnConsole() {}
