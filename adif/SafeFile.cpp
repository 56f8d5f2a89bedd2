#include "adif/SafeFile.h"

#include "platform/NativeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <stdexcept>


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

// Writes and syncs the bytes to a new file beside path, which is then renamed over path: the
// rename replaces the link itself, at once.
void ReplaceLink(const QString& path, const QByteArray& bytes)
{
    const QString temporary =
        path + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    NativeFile file;
    if (!file.Open(temporary, NativeFile::Mode::CreateNew))
        CreateError(path);
    const bool written = file.WriteAt(bytes.constData(), bytes.size(), 0) == bytes.size() &&
                         file.Sync() && file.Close();
    if (!written || !NativeFile::Replace(temporary, path, nullptr)) {
        file.Close();
        NativeFile::Remove(temporary, nullptr);
        if (!written)
            WriteError();
        CreateError(path);
    }
    SyncFolderOf(path);
}

} // namespace

void SyncFolderOf(const QString& path)
{
    NativeFile::SyncFolder(QFileInfo(path).absolutePath(), nullptr);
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
    // commit() syncs too, but ignores a failure of it; a late write error must not pass.
    if (!NativeFile::SyncDescriptor(file.handle()))
        WriteError();
    if (!file.commit()) {
        if (file.error() == QFileDevice::RenameError)
            CreateError(path);
        WriteError();
    }
    SyncFolderOf(path);
}
