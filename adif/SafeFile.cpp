#include "adif/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

[[noreturn]] void CreateError(const QString& path)
{
    const QString message = QStringLiteral("Cannot create file ") + QDir::toNativeSeparators(path);
    throw std::runtime_error(message.toStdString());
}

[[noreturn]] void WriteError()
{
    throw std::runtime_error("Stream write error");
}

} // namespace

void SyncFolderOf(const QString& path)
{
#ifdef Q_OS_UNIX
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}

void ReplaceFileContents(const QString& path, const QByteArray& bytes)
{
    // Until commit() the bytes go to a temporary file, which the destructor removes on every
    // early exit; the previous file stays untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        CreateError(path);
    if (file.write(bytes) != bytes.size() || !file.flush())
        WriteError();
#ifdef Q_OS_UNIX
    // commit() syncs too, but ignores a failure of it; a late write error must not pass.
    if (::fsync(file.handle()) != 0)
        WriteError();
#endif
    if (!file.commit()) {
        if (file.error() == QFileDevice::RenameError)
            CreateError(path);
        WriteError();
    }
    SyncFolderOf(path);
}
