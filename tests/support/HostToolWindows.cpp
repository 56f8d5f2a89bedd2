#include "HostTool.h"

#include <windows.h>

namespace HostTool {

QByteArray ConsoleText(QByteArray text)
{
    return text.replace("\r\n", "\n");
}

bool UnderWine()
{
    // Wine's ntdll has a call of its own that names its version; Windows' has none.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

int LongestLibraryPath()
{
    return MAX_PATH - 1;
}

QByteArray FontPlatform()
{
    return "windows";
}

} // namespace HostTool
