#include "adif/AdifFile.h"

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

[[noreturn]] void FileError(const char* text, const QString& path)
{
    const QString message = QString::fromLatin1(text) + QDir::toNativeSeparators(path);
    throw std::runtime_error(message.toStdString());
}

[[noreturn]] void WriteError()
{
    throw std::runtime_error("Stream write error");
}

QByteArray JoinLines(const QByteArrayList& lines)
{
    qsizetype size = 0;
    for (const QByteArray& line : lines)
        size += line.size() + 2;
    QByteArray text;
    text.reserve(size);
    for (const QByteArray& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Makes the rename itself durable; the data is already on disk, so a failure here is ignored.
void SyncFolder(const QString& path)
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

} // namespace

void SaveAdifLines(const QByteArrayList& lines, const QString& path)
{
    const QByteArray text = JoinLines(lines);

    // Until commit() the text goes to a temporary file, which the destructor removes on
    // every early exit; the previous file stays untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        FileError("Cannot create file ", path);
    if (file.write(text) != text.size() || !file.flush())
        WriteError();
#ifdef Q_OS_UNIX
    // commit() syncs too, but ignores a failure of it; a late write error must not pass.
    if (::fsync(file.handle()) != 0)
        WriteError();
#endif
    if (!file.commit()) {
        if (file.error() == QFileDevice::RenameError)
            FileError("Cannot create file ", path);
        WriteError();
    }
    SyncFolder(path);
}

void LoadAdifLines(QByteArrayList& lines, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        FileError("Cannot open file ", path);
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error("Stream read error");

    lines = AdifTextToLines(data);
}

QByteArrayList AdifTextToLines(const QByteArray& text)
{
    qsizetype end = text.indexOf('\0');
    if (end < 0)
        end = text.size();
    QByteArrayList lines;
    qsizetype position = 0;
    while (position < end) {
        const qsizetype start = position;
        while (position < end && text[position] != '\r' && text[position] != '\n')
            ++position;
        lines.append(text.mid(start, position - start));
        if (position < end && text[position] == '\r')
            ++position;
        if (position < end && text[position] == '\n')
            ++position;
    }
    return lines;
}
