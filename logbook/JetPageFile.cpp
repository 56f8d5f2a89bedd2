#include "logbook/JetPageFile.h"

#include "logbook/JetRowCodec.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

QString SystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

JetPageFile::JetPageFile(const QString& path) : FilePath(path)
{
    Fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (Fd < 0)
        Fail(QStringLiteral("Cannot open the logbook \"%1\" for writing: %2")
                 .arg(path, SystemError()));
    struct stat status = {};
    if (::fstat(Fd, &status) != 0) {
        const QString error = SystemError();
        ::close(Fd);
        Fail(QStringLiteral("Cannot read \"%1\": %2").arg(path, error));
    }
    Pages = quint32(status.st_size / JetPageSize);
}

JetPageFile::~JetPageFile()
{
    if (Fd >= 0)
        ::close(Fd);
}

QByteArray JetPageFile::ReadHeaderPage() const
{
    QByteArray header(JetPageSize, '\0');
    if (Pages == 0 || ::pread(Fd, header.data(), JetPageSize, 0) != JetPageSize)
        return {};
    return header;
}

QByteArray JetPageFile::ReadStart(quint32 page, int size) const
{
    if (page == 0 || page >= Pages)
        Fail(QStringLiteral("page %1 lies outside the file").arg(page));
    QByteArray bytes(size, '\0');
    const ssize_t got = ::pread(Fd, bytes.data(), size_t(size), off_t(page) * JetPageSize);
    if (got != size)
        Fail(QStringLiteral("cannot read page %1: %2")
                 .arg(page)
                 .arg(got < 0 ? SystemError() : QStringLiteral("short read")));
    return bytes;
}

QByteArray JetPageFile::Read(quint32 page) const
{
    return ReadStart(page, JetPageSize);
}

void JetPageFile::Write(quint32 page, const QByteArray& bytes)
{
    if (page == 0 || page >= Pages || bytes.size() != JetPageSize)
        Fail(QStringLiteral("page %1 cannot be written: it lies outside the file").arg(page));
    const off_t at = off_t(page) * JetPageSize;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n =
            ::pwrite(Fd, bytes.constData() + done, size_t(bytes.size() - done), at + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            Fail(QStringLiteral("cannot write page %1: %2")
                     .arg(page)
                     .arg(n < 0 ? SystemError() : QStringLiteral("nothing written")));
        done += n;
    }
}

quint32 JetPageFile::Append(const QByteArray& bytes)
{
    if (bytes.size() != JetPageSize)
        Fail(QStringLiteral("a new page must be %1 bytes long").arg(JetPageSize));
    const quint32 page = Pages;
    const off_t at = off_t(page) * JetPageSize;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n =
            ::pwrite(Fd, bytes.constData() + done, size_t(bytes.size() - done), at + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const QString error = n < 0 ? SystemError() : QStringLiteral("nothing written");
            // A part of a page at the end would make the file unreadable.
            [[maybe_unused]] const int ignored = ::ftruncate(Fd, at);
            Fail(QStringLiteral("cannot add page %1 to the file: %2").arg(page).arg(error));
        }
        done += n;
    }
    ++Pages;
    return page;
}

void JetPageFile::Sync()
{
    if (::fsync(Fd) != 0)
        Fail(QStringLiteral("Cannot write the logbook \"%1\" to disk: %2")
                 .arg(FilePath, SystemError()));
}
