#include "adif/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <stdexcept>

#ifdef Q_OS_UNIX
#include <cstdio>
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

// Writes and syncs the bytes to a new file beside path, which is then renamed over path.
void ReplaceLink(const QString& path, const QByteArray& bytes)
{
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open())
        CreateError(path);
    if (file.write(bytes) != bytes.size() || !file.flush())
        WriteError();
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0)
        WriteError();
    file.close();
    // rename() replaces the link itself, at once.
    if (::rename(QFile::encodeName(file.fileName()).constData(),
                 QFile::encodeName(path).constData()) != 0)
        CreateError(path);
    file.setAutoRemove(false);
#else
    file.close();
    if (!QFile::remove(path) || !file.rename(path))
        CreateError(path);
    file.setAutoRemove(false);
#endif
    SyncFolderOf(path);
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
    // A symbolic link in the file's place is replaced, never written through: QSaveFile would
    // replace the file it points to, so the new file is renamed over the link itself.
    if (QFileInfo(path).isSymLink()) {
        ReplaceLink(path, bytes);
        return;
    }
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
