#include "cli/Console.h"

#include <io.h>
#include <windows.h>

namespace {

HANDLE StreamHandle(std::FILE* stream)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

} // namespace

bool Console::IsTerminal(std::FILE* stream)
{
    // _isatty() also answers yes for the NUL device; only a console has a console mode.
    DWORD mode = 0;
    return GetConsoleMode(StreamHandle(stream), &mode) != 0;
}

bool Console::SameDestination(std::FILE* a, std::FILE* b)
{
    if (IsTerminal(a) && IsTerminal(b))
        return true; // the one console of the process
    // Two handles of one pipe ("2>&1" or a caller that merges the channels) name one kernel
    // object; the system can tell that since Windows 10, and the import library lacks it.
    using CompareHandles = BOOL(WINAPI*)(HANDLE, HANDLE);
    static const auto compare = reinterpret_cast<CompareHandles>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CompareObjectHandles")));
    if (compare && compare(StreamHandle(a), StreamHandle(b)))
        return true;
    BY_HANDLE_FILE_INFORMATION first = {}, second = {};
    return GetFileInformationByHandle(StreamHandle(a), &first) &&
           GetFileInformationByHandle(StreamHandle(b), &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

QString Console::ReadSecretLine(std::FILE* in)
{
    const HANDLE console = StreamHandle(in);
    DWORD saved = 0;
    const bool terminal = GetConsoleMode(console, &saved) != 0;
    if (terminal)
        SetConsoleMode(console, saved & ~DWORD(ENABLE_ECHO_INPUT));
    const QString line = ReadLine(in);
    if (terminal)
        SetConsoleMode(console, saved);
    return line;
}

void Console::ReleaseOwnConsole()
{
    // Only this process is attached: the console was made for it, not inherited from a shell.
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) == 1)
        FreeConsole();
}
