/*
 * Implements NativeFile on POSIX file descriptors, kept in the Handle integer. Each failing call
 * stores strerror(errno) in error, or in *errorText for the static helpers that take one, so
 * ErrorText() holds the latest failure of that object. Reads and writes use pread and pwrite with
 * explicit offsets, so they neither use nor move a shared file position. Open closes any file
 * already held before opening the new one.
 */
#include "platform/NativeFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Applies, less the umask, only to a file that CreateNew makes; without O_CREAT the mode argument
// of open is ignored.
constexpr mode_t NewFilePermissions = 0644;

// Narrows the Handle back to the int descriptor that Open stored in it.
int Descriptor(NativeFile::Handle handle)
{
    return int(handle);
}

} // namespace

QString NativeFile::LastSystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool NativeFile::Open(const QString& path, Mode mode)
{
    Close();
    // O_CLOEXEC keeps the descriptor from being inherited by programs started through exec.
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read:
        flags |= O_RDONLY;
        break;
    case Mode::ReadWrite:
        flags |= O_RDWR;
        break;
    case Mode::CreateNew:
        // With O_CREAT, O_EXCL makes open fail with EEXIST when anything exists at the path, a
        // symbolic link included.
        flags |= O_RDWR | O_CREAT | O_EXCL;
        break;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), flags, NewFilePermissions);
    if (fd < 0) {
        error = LastSystemError();
        return false;
    }
    handle = fd;
    return true;
}

bool NativeFile::Close()
{
    if (handle == NoHandle)
        return true;
    // The descriptor is given up even when close fails, so the destructor never closes the same
    // number a second time.
    const bool closed = ::close(Descriptor(handle)) == 0;
    if (!closed)
        error = LastSystemError();
    handle = NoHandle;
    return closed;
}

qint64 NativeFile::ReadAt(char* into, qint64 size, qint64 at) const
{
    qint64 done = 0;
    // Loops because pread may return fewer bytes than asked; only n == 0, the end of the file,
    // stops it early. Example: 100 bytes asked at offset 950 of a 1000-byte file return 50.
    while (done < size) {
        const ssize_t n = ::pread(Descriptor(handle), into + done, size_t(size - done), off_t(at + done));
        // EINTR: a signal interrupted the call before it moved any data, so the same piece is
        // asked for again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = LastSystemError();
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

qint64 NativeFile::WriteAt(const char* from, qint64 size, qint64 at)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n =
            ::pwrite(Descriptor(handle), from + done, size_t(size - done), off_t(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        // A pwrite that returns 0 for a non-zero size would loop forever; errno says nothing then,
        // hence the fixed text.
        if (n <= 0) {
            error = n < 0 ? LastSystemError() : QStringLiteral("nothing written");
            return -1;
        }
        done += n;
    }
    return done;
}

bool NativeFile::Truncate(qint64 size)
{
    // ftruncate cuts the file to size, or extends it with zero bytes when size is larger.
    if (::ftruncate(Descriptor(handle), off_t(size)) == 0)
        return true;
    error = LastSystemError();
    return false;
}

bool NativeFile::Sync()
{
    if (::fsync(Descriptor(handle)) == 0)
        return true;
    error = LastSystemError();
    return false;
}

qint64 NativeFile::Size() const
{
    struct stat status = {};
    if (::fstat(Descriptor(handle), &status) == 0)
        return qint64(status.st_size);
    error = LastSystemError();
    return -1;
}

bool NativeFile::CopyPermissionsFrom(const NativeFile& source)
{
    // 07777 keeps the permission, setuid, setgid and sticky bits of st_mode and drops its
    // file-type bits.
    constexpr mode_t PermissionBits = 07777;
    struct stat status = {};
    if (::fstat(Descriptor(source.handle), &status) == 0 &&
        ::fchmod(Descriptor(handle), status.st_mode & PermissionBits) == 0)
        return true;
    // && skips fchmod when fstat fails, so errno is always that of the call that failed.
    error = LastSystemError();
    return false;
}

bool NativeFile::Remove(const QString& path, QString* errorText)
{
    // ENOENT counts as success, so removing a path twice, or one never created, returns true.
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return true;
    if (errorText)
        *errorText = LastSystemError();
    return false;
}

bool NativeFile::Replace(const QString& from, const QString& to, QString* errorText)
{
    // rename() replaces the directory entry itself: a link there is replaced, not followed.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (errorText)
        *errorText = LastSystemError();
    return false;
}

bool NativeFile::SyncFolder(const QString& folder, QString* errorText)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (errorText)
            *errorText = LastSystemError();
        return false;
    }
    // fsync on the folder's descriptor makes its entries durable; errno is read before close,
    // which could change it, and the descriptor is closed either way.
    const bool synced = ::fsync(fd) == 0;
    if (!synced && errorText)
        *errorText = LastSystemError();
    ::close(fd);
    return synced;
}

bool NativeFile::FolderWritable(const QString& folder)
{
    // access() asks the kernel, so a read-only mount or a root-owned folder answers no.
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

bool NativeFile::SyncDescriptor(int descriptor)
{
    // A negative descriptor, such as -1 from a closed QFile, is refused without a system call; no
    // error text is given in either case.
    return descriptor >= 0 && ::fsync(descriptor) == 0;
}
