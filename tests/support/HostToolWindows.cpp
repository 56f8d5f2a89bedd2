#include "HostTool.h"

#include <QDir>

#include <windows.h>

namespace {

// Wine's own call that names the Linux file behind a Windows path; it is there only under Wine.
using UnixFileName = char*(CDECL*)(LPCWSTR);

UnixFileName WineUnixFileName()
{
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel ? reinterpret_cast<UnixFileName>(
                        reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")))
                  : nullptr;
}

// Where Debian keeps the tools.
const QString LinuxToolFolder = QStringLiteral("/usr/bin/");

} // namespace

namespace HostTool {

QString Program(const QString& name)
{
    return WineUnixFileName() ? LinuxToolFolder + name : name;
}

QString Path(const QString& path)
{
    const UnixFileName unixFileName = WineUnixFileName();
    // A path without a drive is a Linux path already (the tests' data folders are named so).
    if (!unixFileName || path.startsWith(QLatin1Char('/')))
        return path;
    const std::wstring native = QDir::toNativeSeparators(QDir::cleanPath(path)).toStdWString();
    char* unixPath = unixFileName(native.c_str());
    if (!unixPath)
        return path;
    const QString result = QString::fromLocal8Bit(unixPath);
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
}

QByteArray ConsoleText(QByteArray text)
{
    return text.replace("\r\n", "\n");
}

} // namespace HostTool
