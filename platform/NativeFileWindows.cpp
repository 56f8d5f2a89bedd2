/*
 * Implements NativeFile on Win32 handles from CreateFileW, with each path turned to native
 * separators and UTF-16 first. The handles are synchronous, and every read and write still names
 * its own offset through an OVERLAPPED structure, in pieces of at most 1 GiB. Errors come from
 * GetLastError right after the failing call and are formatted by FormatMessageW. SyncFolder and
 * CopyPermissionsFrom only return true here, so code written for POSIX calls them unchanged.
 */
#include "platform/NativeFile.h"

#include <QDir>
#include <QUuid>

#include <io.h>
#include <windows.h>

namespace {

HANDLE Win32Handle(NativeFile::Handle handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

std::wstring WidePath(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// Splits the 64-bit offset into the two DWORD halves; for example 5 GiB (0x140000000) gives
// OffsetHigh 1 and Offset 0x40000000.
OVERLAPPED At(qint64 offset)
{
    OVERLAPPED at = {};
    at.Offset = DWORD(quint64(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = DWORD(quint64(offset) >> 32);
    return at;
}

// ReadFile and WriteFile take at most a DWORD of bytes a call.
constexpr qint64 LargestTransfer = 1 << 30;

} // namespace

QString NativeFile::LastSystemError()
{
    // Read first, because FormatMessageW and LocalFree may change the thread's last error.
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER has the system allocate the text, so the address of the
    // pointer is passed in place of a buffer and the text is freed with LocalFree.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // trimmed() drops the line break system messages end with; a code with no text falls back to
    // its number.
    QString message = length ? QString::fromWCharArray(text, int(length)).trimmed()
                             : QStringLiteral("system error %1").arg(code);
    if (text)
        LocalFree(text);
    return message;
}

bool NativeFile::Open(const QString& path, Mode mode)
{
    Close();
    DWORD access = GENERIC_READ;
    // ReadWrite and CreateNew let others only read the file; Read widens this so other programs
    // may still write, rename or delete it.
    DWORD share = FILE_SHARE_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
    case Mode::Read:
        share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        break;
    case Mode::ReadWrite:
        access |= GENERIC_WRITE;
        break;
    case Mode::CreateNew:
        access |= GENERIC_WRITE;
        disposition = CREATE_NEW;
        break;
    }
    const HANDLE opened = CreateFileW(WidePath(path).c_str(), access, share, nullptr, disposition,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    // Set on every Open, so a later success clears it; GetLastError is read before LastSystemError
    // below.
    inUseElsewhere = opened == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION;
    if (opened == INVALID_HANDLE_VALUE) {
        error = LastSystemError();
        return false;
    }
    handle = reinterpret_cast<Handle>(opened);
    return true;
}

bool NativeFile::Close()
{
    if (handle == NoHandle)
        return true;
    // The handle is dropped even when CloseHandle fails, so the destructor never closes it twice.
    const bool closed = CloseHandle(Win32Handle(handle)) != 0;
    if (!closed)
        error = LastSystemError();
    handle = NoHandle;
    return closed;
}

qint64 NativeFile::ReadAt(char* into, qint64 size, qint64 at) const
{
    qint64 done = 0;
    while (done < size) {
        OVERLAPPED where = At(at + done);
        DWORD got = 0;
        // At most 1 GiB a pass, which fits a DWORD: 3 GiB are read in three passes, at +0, +1 GiB
        // and +2 GiB.
        const DWORD wanted = DWORD(qMin(size - done, LargestTransfer));
        if (!ReadFile(Win32Handle(handle), into + done, wanted, &got, &where)) {
            // A read starting at or past the end through an OVERLAPPED offset fails with
            // ERROR_HANDLE_EOF instead of returning 0 bytes; both cases end the loop with a short
            // count.
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            error = LastSystemError();
            return -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

qint64 NativeFile::WriteAt(const char* from, qint64 size, qint64 at)
{
    qint64 done = 0;
    while (done < size) {
        OVERLAPPED where = At(at + done);
        DWORD put = 0;
        const DWORD wanted = DWORD(qMin(size - done, LargestTransfer));
        // A write that reports success with 0 bytes counts as a failure, or the loop would never
        // advance; the fixed text is used only when no system code is set.
        if (!WriteFile(Win32Handle(handle), from + done, wanted, &put, &where) || put == 0) {
            error = put == 0 && GetLastError() == ERROR_SUCCESS ? QStringLiteral("nothing written")
                                                                : LastSystemError();
            return -1;
        }
        done += put;
    }
    return done;
}

bool NativeFile::Truncate(qint64 size)
{
    LARGE_INTEGER end = {};
    end.QuadPart = size;
    // SetEndOfFile cuts or extends at the file pointer, so it is moved to size first; ReadAt and
    // WriteAt pass their own offsets and do not depend on that pointer.
    if (SetFilePointerEx(Win32Handle(handle), end, nullptr, FILE_BEGIN) &&
        SetEndOfFile(Win32Handle(handle)))
        return true;
    error = LastSystemError();
    return false;
}

bool NativeFile::Sync()
{
    if (FlushFileBuffers(Win32Handle(handle)))
        return true;
    error = LastSystemError();
    return false;
}

qint64 NativeFile::Size() const
{
    LARGE_INTEGER size = {};
    if (GetFileSizeEx(Win32Handle(handle), &size))
        return qint64(size.QuadPart);
    error = LastSystemError();
    return -1;
}

bool NativeFile::CopyPermissionsFrom(const NativeFile&)
{
    return true;
}

bool NativeFile::Remove(const QString& path, QString* errorText)
{
    const std::wstring wide = WidePath(path);
    if (DeleteFileW(wide.c_str()))
        return true;
    DWORD code = GetLastError();
    // A missing folder on the path counts as deleted too, like a missing file.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
        return true;
    // As on POSIX, a file's own read-only mark does not keep it from being deleted.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // Only an access denial on a read-only file is retried: the attribute is cleared and the
    // delete repeated; if that fails too, the attribute is put back and the delete's error code
    // restored, so the text names the delete's failure, not SetFileAttributesW's.
    if (code == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_READONLY) &&
        SetFileAttributesW(wide.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY))) {
        if (DeleteFileW(wide.c_str()))
            return true;
        code = GetLastError();
        SetFileAttributesW(wide.c_str(), attributes);
        SetLastError(code);
    }
    if (errorText)
        *errorText = LastSystemError();
    return false;
}

bool NativeFile::Replace(const QString& from, const QString& to, QString* errorText)
{
    // MOVEFILE_WRITE_THROUGH returns only once the move is on the disk; MOVEFILE_REPLACE_EXISTING
    // lets an existing target be overwritten.
    if (MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (errorText)
        *errorText = LastSystemError();
    return false;
}

bool NativeFile::SyncFolder(const QString&, QString*)
{
    return true;
}

bool NativeFile::FolderWritable(const QString& folder)
{
    // The read-only attribute of a folder means nothing on Windows, and its access list is
    // what decides: a file made and deleted at once is the one reliable answer.
    const QString probe = folder + QStringLiteral("/.dxcc-credits-") +
                          QUuid::createUuid().toString(QUuid::WithoutBraces) +
                          QStringLiteral(".tmp");
    // The random name avoids clashing with a file already in the folder, CREATE_NEW never opens an
    // existing one, and FILE_FLAG_DELETE_ON_CLOSE removes the probe at CloseHandle.
    const HANDLE file = CreateFileW(WidePath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

bool NativeFile::SyncDescriptor(int descriptor)
{
    if (descriptor < 0)
        return false;
    // _get_osfhandle gives the Win32 handle behind a C runtime descriptor, or INVALID_HANDLE_VALUE
    // when the descriptor is not open.
    const intptr_t file = _get_osfhandle(descriptor);
    return file != intptr_t(INVALID_HANDLE_VALUE) &&
           FlushFileBuffers(reinterpret_cast<HANDLE>(file));
}
