#include "logbook/JetFileIo.h"

#include "logbook/JetCutPoint.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

} // namespace

namespace JetFileIo {

QString SystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

void WriteAt(int fd, const QByteArray& bytes, qint64 at, const QString& what)
{
    JetCutPoint::Before(fd, bytes.constData(), size_t(bytes.size()), off_t(at));
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n =
            ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            Fail(QStringLiteral("cannot write %1: %2")
                     .arg(what, n < 0 ? SystemError() : QStringLiteral("nothing written")));
        done += n;
    }
}

QByteArray ReadAt(int fd, qint64 at, int size, const QString& what)
{
    QByteArray bytes(size, '\0');
    for (qsizetype done = 0; done < size;) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(size - done), off_t(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            Fail(QStringLiteral("cannot read %1: %2")
                     .arg(what, n < 0 ? SystemError() : QStringLiteral("short read")));
        done += n;
    }
    return bytes;
}

void Truncate(int fd, qint64 size, const QString& what)
{
    JetCutPoint::Before(fd, nullptr, 0, 0);
    if (::ftruncate(fd, off_t(size)) != 0)
        Fail(
            QStringLiteral("cannot cut %1 to %2 bytes: %3").arg(what).arg(size).arg(SystemError()));
}

void Sync(int fd, const QString& what)
{
    if (::fsync(fd) != 0)
        Fail(QStringLiteral("cannot write %1 to disk: %2").arg(what, SystemError()));
}

void SyncFolder(const QString& file)
{
    const QString folder = QFileInfo(file).absolutePath();
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        Fail(QStringLiteral("cannot open the folder \"%1\": %2").arg(folder, SystemError()));
    const bool synced = ::fsync(fd) == 0;
    const QString error = synced ? QString() : SystemError();
    ::close(fd);
    if (!synced)
        Fail(QStringLiteral("cannot write the folder \"%1\" to disk: %2").arg(folder, error));
}

void Remove(const QString& path, const QString& what)
{
    JetCutPoint::Before(-1, nullptr, 0, 0);
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        Fail(QStringLiteral("cannot delete %1: %2").arg(what, SystemError()));
    SyncFolder(path);
}

} // namespace JetFileIo
