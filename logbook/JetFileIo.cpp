/*
 * Wraps NativeFile reads, writes, truncation and deletion for the Jet engine, and turns each
 * failure into a std::runtime_error that names what was being touched. Every change passes
 * JetCutPoint::Before first, so tests can cut the process just before it.
 */
#include "logbook/JetFileIo.h"

#include "logbook/JetCutPoint.h"
#include "platform/NativeFile.h"

#include <QFileInfo>

#include <stdexcept>

namespace {

[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

} // namespace

namespace JetFileIo {

void WriteAt(NativeFile& file, const QByteArray& bytes, qint64 at, const QString& what,
             const std::function<void()>& justBefore)
{
    // The cut point comes before justBefore and before the write, so a stop here leaves the file
    // untouched by this write.
    JetCutPoint::Before(&file, bytes.constData(), bytes.size(), at);
    if (justBefore)
        justBefore();
    if (file.WriteAt(bytes.constData(), bytes.size(), at) != bytes.size())
        Fail(QStringLiteral("cannot write %1: %2").arg(what, file.ErrorText()));
}

QByteArray ReadAt(const NativeFile& file, qint64 at, int size, const QString& what)
{
    QByteArray bytes(size, '\0');
    const qint64 got = file.ReadAt(bytes.data(), size, at);
    // A negative count reports the system error; a positive shortfall reports a short read.
    if (got != size)
        Fail(QStringLiteral("cannot read %1: %2")
                 .arg(what, got < 0 ? file.ErrorText() : QStringLiteral("short read")));
    return bytes;
}

void Truncate(NativeFile& file, qint64 size, const QString& what)
{
    JetCutPoint::Before(&file, nullptr, 0, 0);
    if (!file.Truncate(size))
        Fail(QStringLiteral("cannot cut %1 to %2 bytes: %3")
                 .arg(what)
                 .arg(size)
                 .arg(file.ErrorText()));
}

void Sync(NativeFile& file, const QString& what)
{
    if (!file.Sync())
        Fail(QStringLiteral("cannot write %1 to disk: %2").arg(what, file.ErrorText()));
}

void SyncFolder(const QString& file)
{
    const QString folder = QFileInfo(file).absolutePath();
    QString error;
    if (!NativeFile::SyncFolder(folder, &error))
        Fail(QStringLiteral("cannot write the folder \"%1\" to disk: %2").arg(folder, error));
}

void Remove(const QString& path, const QString& what)
{
    // A deletion has no open file to pass, hence the null file.
    JetCutPoint::Before(nullptr, nullptr, 0, 0);
    QString error;
    if (!NativeFile::Remove(path, &error))
        Fail(QStringLiteral("cannot delete %1: %2").arg(what, error));
    // Syncs the folder so that the deletion itself survives a power cut; a failure here throws
    // even though the file is already gone.
    SyncFolder(path);
}

} // namespace JetFileIo
