// Feeds arbitrary bytes to the credit file loader and the credit line reader. Errors are
// expected; crashes, sanitizer reports and broken invariants are not.

#include "adif/AdifFile.h"
#include "adif/CreditLineReader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void ReadLine(const QByteArray& line, TQsl& qsl)
{
    try {
        ParseCreditLine(line, qsl);
    } catch (const std::runtime_error&) {
    }
}

QByteArray Joined(const QByteArrayList& lines)
{
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + "\r\n";
    return text;
}

void RemoveScratchFile();

const QString& ScratchFile()
{
    static const QString path =
        QDir::temp().filePath(QStringLiteral("fuzz-adif-%1.adi").arg(qlonglong(getpid())));
    // Registered after the path is made, so that the removal runs before the path goes.
    static const bool removedAtExit = std::atexit(RemoveScratchFile) == 0;
    (void)removedAtExit;
    return path;
}

void RemoveScratchFile()
{
    QFile::remove(ScratchFile());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // The text as a credit file: the lines come back the same through a file, and saving them
    // and cutting again changes nothing.
    const QByteArrayList lines = AdifTextToLines(bytes);
    for (const QByteArray& line : lines)
        Check(!line.contains('\r') && !line.contains('\n') && !line.contains('\0'));
    Check(AdifTextToLines(Joined(lines)) == lines);

    // Through a real file for one input in eight only: file operations are slow beside the
    // rest, and the cutting is the same.
    if (size % 8 == 0) {
        {
            QFile file(ScratchFile());
            Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            Check(file.write(bytes) == bytes.size());
        }
        QByteArrayList loaded{"previous"};
        LoadAdifLines(loaded, ScratchFile());
        Check(loaded == lines);
    }

    // Every line, and the whole input as one line, through the reader with one record.
    TQsl qsl;
    for (const QByteArray& line : lines)
        ReadLine(line, qsl);
    const QByteArray copy = bytes;
    ReadLine(bytes, qsl);
    Check(bytes == copy);

    try {
        AdifDateTimeToDateTime(bytes);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
