/*
 * Reads and writes ADIF credit files as lists of byte lines. SaveAdifLines joins the lines with CR
 * LF and passes the whole text to ReplaceFileContents. LoadAdifLines reads the file at once and
 * cuts it with AdifTextToLines. HoldsNoCreditRecord then looks at the loaded lines to tell a
 * credit file from one that holds no record.
 */
#include "adif/AdifFile.h"
#include "adif/SafeFile.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace {

[[noreturn]] void FileError(const char* text, const QString& path)
{
    const QString message = QString::fromLatin1(text) + QDir::toNativeSeparators(path);
    throw std::runtime_error(message.toStdString());
}

QByteArray JoinLines(const QByteArrayList& lines)
{
    // Two bytes per line are counted for the CR LF, so the reserve holds the whole text and the
    // appends never reallocate; three lines of 5 bytes reserve 21.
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

} // namespace

void SaveAdifLines(const QByteArrayList& lines, const QString& path)
{
    ReplaceFileContents(path, JoinLines(lines));
}

void LoadAdifLines(QByteArrayList& lines, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        FileError("Cannot open file ", path);
    const QByteArray data = file.readAll();
    // readAll reports no failure itself, so the device's error state is checked afterwards; the
    // list is only assigned once the read has succeeded.
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error("Stream read error");

    lines = AdifTextToLines(data);
}

QByteArrayList AdifTextToLines(const QByteArray& text)
{
    // Example: "A\r\nB\n\nC" gives "A", "B", "" and "C". A line break at the very end adds no
    // empty line, because the loop stops at end.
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

bool HoldsNoCreditRecord(const QByteArrayList& lines)
{
    // The header is compared exactly, so "<eoh>" or a padded header does not count, whereas
    // "<EOR>" is searched for anywhere in a line and in any letter case.
    if (lines.size() == 1 && lines.first() == "<EOH>")
        return false;
    for (const QByteArray& line : lines)
        if (line.toUpper().contains("<EOR>"))
            return false;
    return true;
}
