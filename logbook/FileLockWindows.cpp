#include "logbook/FileLock.h"

#include <stdexcept>

#include <windows.h>

// LockFileEx locks are mandatory for the byte range they cover: a range over the file's data
// would make every other reader of the logbook (libmdb here, DXKeeper) fail. So the lock covers
// one byte far beyond any Jet file's end, which only other holders of this lock ask for. The
// lock belongs to the handle; closing it (or the end of the process) releases it.

namespace {

const std::intptr_t NotOpen = std::intptr_t(INVALID_HANDLE_VALUE);
constexpr DWORD LockOffsetHigh = 0x7FFFFFFF;
constexpr DWORD LockLength = 1;

} // namespace

FileLock::FileLock(const QString& path)
    : Path(path),
      Handle(std::intptr_t(::CreateFileW(reinterpret_cast<LPCWSTR>(path.utf16()), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)))
{
}

FileLock::~FileLock()
{
    if (Handle != NotOpen)
        ::CloseHandle(HANDLE(Handle));
}

bool FileLock::IsOpen() const
{
    return Handle != NotOpen;
}

bool FileLock::TryLock(Mode mode)
{
    OVERLAPPED at = {};
    at.OffsetHigh = LockOffsetHigh;
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY;
    if (mode == Mode::Exclusive)
        flags |= LOCKFILE_EXCLUSIVE_LOCK;
    if (::LockFileEx(HANDLE(Handle), flags, 0, LockLength, 0, &at))
        return true;
    const DWORD error = ::GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
        return false;
    throw std::runtime_error(QStringLiteral("Cannot lock the logbook \"%1\": system error %2")
                                 .arg(Path)
                                 .arg(error)
                                 .toStdString());
}
