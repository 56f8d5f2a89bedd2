#pragma once

#include <QString>
#include <QtGlobal>

// One open file of the operating system, read and written at offsets, for the files whose every
// byte and every flush counts: the logbook, its journal and its backup. POSIX descriptors on
// Linux, Win32 handles on Windows. Failures return false (or -1); ErrorText() then gives the
// system's reason.
class NativeFile
{
public:
    enum class Mode
    {
        Read,      // reading; others may read and write
        ReadWrite, // reading and writing an existing file; on Windows others may only read it
        CreateNew, // writing a file that must not exist yet; others may only read it
    };

    // Opaque number of the open file, for the engine's cut-point seam.
    using Handle = qintptr;
    static constexpr Handle NoHandle = -1;

    NativeFile() = default;
    ~NativeFile();
    NativeFile(NativeFile&& other) noexcept;
    NativeFile& operator=(NativeFile&& other) noexcept;
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;

    bool Open(const QString& path, Mode mode);
    bool IsOpen() const { return handle != NoHandle; }
    // False when closing reported an error (a late write error on some systems).
    bool Close();
    Handle NativeHandle() const { return handle; }

    // Bytes read or written, fewer only at the end of the file (reads); -1 on an error.
    // Interrupted system calls are repeated.
    qint64 ReadAt(char* into, qint64 size, qint64 at) const;
    qint64 WriteAt(const char* from, qint64 size, qint64 at);
    bool Truncate(qint64 size);
    // Puts what was written on the disk (fsync, FlushFileBuffers).
    bool Sync();
    qint64 Size() const; // -1 on an error
    // Gives this file the access rights of `source` (a copy keeps those of its original). On
    // Windows a new file takes them from its folder, and the read-only attribute is not copied,
    // or the copy could not be replaced later: there it does nothing.
    bool CopyPermissionsFrom(const NativeFile& source);

    QString ErrorText() const { return error; }
    // The last Open failed because another program holds the file open in a way that forbids
    // this one (Windows' share modes: a writer that lets others only read); never on POSIX.
    bool InUseElsewhere() const { return inUseElsewhere; }

    // Deletes `path`; a file that is not there counts as deleted.
    static bool Remove(const QString& path, QString* errorText);
    // Renames `from` over `to` in one step, so that `to` is always the old or the new file; a
    // symbolic link at `to` is replaced, never followed.
    static bool Replace(const QString& from, const QString& to, QString* errorText);
    // Makes the creation, renaming or deletion of a file in `folder` durable. Windows has no
    // such call (its file system journals the folder itself), so there it does nothing.
    static bool SyncFolder(const QString& folder, QString* errorText);
    // Puts what was written through a C library file descriptor (QFileDevice::handle()) on the
    // disk.
    static bool SyncDescriptor(int descriptor);
    // Whether this user may create files in `folder`, as the system decides it (permissions,
    // access lists, read-only mounts).
    static bool FolderWritable(const QString& folder);
    // The system's text for the last failed call of this thread.
    static QString LastSystemError();

private:
    Handle handle = NoHandle;
    mutable QString error;
    bool inUseElsewhere = false;
};
