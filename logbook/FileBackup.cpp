#include "logbook/FileBackup.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void Fail(const QString& what, const QString& path, int error)
{
    throw std::runtime_error(QStringLiteral("Cannot write the backup %1: %2: %3")
                                 .arg(path, what, QString::fromLocal8Bit(std::strerror(error)))
                                 .toStdString());
}

class Descriptor
{
public:
    explicit Descriptor(int fd) : Fd(fd) {}
    ~Descriptor()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    int Get() const { return Fd; }
    int Release()
    {
        const int fd = Fd;
        Fd = -1;
        return fd;
    }

private:
    int Fd;
};

} // namespace

void FileBackup::Copy(const QString& source, const QString& target)
{
    const QByteArray sourceName = QFile::encodeName(source);
    const QByteArray targetName = QFile::encodeName(target);
    QByteArray tempName = targetName + ".tmp-XXXXXX";

    Descriptor in(::open(sourceName.constData(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0)
        Fail(QStringLiteral("cannot read %1").arg(source), target, errno);
    Descriptor out(::mkstemp(tempName.data()));
    if (out.Get() < 0)
        Fail(QStringLiteral("cannot create a temporary file"), target, errno);
    auto removeTemp = [&] { ::unlink(tempName.constData()); };

    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in.Get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            removeTemp();
            Fail(QStringLiteral("cannot read %1").arg(source), target, error);
        }
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out.Get(), buffer.data() + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0) {
                const int error = errno;
                removeTemp();
                Fail(QStringLiteral("cannot write"), target, error);
            }
            done += put;
        }
    }
    // Keep the logbook's permissions on its copy.
    struct stat info;
    if (::fstat(in.Get(), &info) == 0)
        ::fchmod(out.Get(), info.st_mode & 07777);
    if (::fsync(out.Get()) != 0 || ::close(out.Release()) != 0) {
        const int error = errno;
        removeTemp();
        Fail(QStringLiteral("cannot flush to disk"), target, error);
    }
    if (::rename(tempName.constData(), targetName.constData()) != 0) {
        const int error = errno;
        removeTemp();
        Fail(QStringLiteral("cannot rename the temporary file"), target, error);
    }
    // Make the rename itself durable.
    const QByteArray dir = QFile::encodeName(QFileInfo(target).absolutePath());
    Descriptor dirFd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.Get() >= 0)
        ::fsync(dirFd.Get());
}
