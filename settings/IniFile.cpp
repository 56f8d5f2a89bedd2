/*
 * Reads and edits INI-style files line by line, keeping every other line's bytes and line ending
 * as they were. Each public function reads the whole file into IniLine records and finds the
 * section and key with Find. Writes change or add just one line and then write the whole file
 * through QSaveFile. Section and key names match without regard to case, and only the first
 * matching section counts. A missing or unreadable file reads as empty, so reads give their
 * default and a write creates the file.
 */
#include "settings/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>

#include <optional>
#include <stdexcept>

namespace {

struct IniLine
{
    QByteArray text;   // without its line end
    QByteArray ending; // "\r\n", "\n", "\r" or empty for a last line without one
};

std::vector<IniLine> ReadLines(const QString& path)
{
    std::vector<IniLine> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    const QByteArray data = file.readAll();
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = start;
        // This scans to the next CR or LF; the bytes before it are the line's text.
        while (end < data.size() && data[end] != '\r' && data[end] != '\n')
            ++end;
        IniLine line{data.mid(start, end - start), {}};
        // A last line without an ending keeps an empty ending.
        if (end < data.size()) {
            // CR followed by LF is one ending; a lone CR or LF is its own ending. For example,
            // "a\r\nb" gives {"a","\r\n"} and {"b",""}.
            if (data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n')
                line.ending = "\r\n";
            else
                line.ending = data.mid(end, 1);
        }
        // With an empty ending, end equals data.size(), so the loop stops.
        start = end + line.ending.size();
        lines.push_back(std::move(line));
    }
    return lines;
}

std::optional<QString> SectionName(const QByteArray& text)
{
    const QByteArray t = text.trimmed();
    // The name is trimmed inside the brackets, so "[ Main ]" gives "Main".
    if (t.size() >= 2 && t.startsWith('[') && t.endsWith(']'))
        return QString::fromUtf8(t.mid(1, t.size() - 2)).trimmed();
    return std::nullopt;
}

// The key of a "key=value" line, or nothing for comments, blank lines and sections.
std::optional<QString> KeyName(const QByteArray& text)
{
    const QByteArray t = text.trimmed();
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('#') || t.startsWith('['))
        return std::nullopt;
    const qsizetype eq = t.indexOf('=');
    // eq <= 0 covers a line with no '=' and a line with an empty key such as "=x".
    if (eq <= 0)
        return std::nullopt;
    return QString::fromUtf8(t.left(eq)).trimmed();
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Position of the key's line inside the section, and the section's extent.
struct Place
{
    std::optional<size_t> sectionHeader;
    size_t sectionEnd = 0; // one past the section's last non-blank line
    std::optional<size_t> keyLine;
};

Place Find(const std::vector<IniLine>& lines, const QString& section, const QString& key)
{
    Place place;
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i].text)) {
            // The next section header after the matched one ends the search.
            if (inSection)
                break;
            // A later section with the same name is ignored, because sectionHeader is already set.
            inSection = !place.sectionHeader && SameName(*name, section);
            if (inSection) {
                place.sectionHeader = i;
                place.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        // Blank lines do not move sectionEnd, so a new key goes after the last line with content
        // and before any trailing blank lines.
        if (!lines[i].text.trimmed().isEmpty())
            place.sectionEnd = i + 1;
        // The first matching key in the section wins; later duplicates are never read or changed.
        if (!place.keyLine) {
            if (const auto name = KeyName(lines[i].text); name && SameName(*name, key))
                place.keyLine = i;
        }
    }
    return place;
}

QByteArray LineEnding(const std::vector<IniLine>& lines)
{
    for (const auto& line : lines)
        if (!line.ending.isEmpty())
            return line.ending;
    // A file with no line endings, or no file at all, gets "\n".
    return "\n";
}

[[noreturn]] void WriteFailed(const QString& path)
{
    throw std::runtime_error(
        QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(path)).toStdString());
}

void WriteLines(const QString& path, const std::vector<IniLine>& lines)
{
    QByteArray data;
    for (const auto& line : lines)
        data += line.text + line.ending;
    // The user's configuration folder may not exist yet on a first run.
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        WriteFailed(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        WriteFailed(path);
    // A short write or a failed commit throws; QSaveFile then replaces nothing, so the old file
    // stays whole.
    if (file.write(data) != data.size() || !file.commit())
        WriteFailed(path);
}

} // namespace

QString IniReadString(const QString& path, const QString& section, const QString& key,
                      const QString& defaultValue)
{
    const auto lines = ReadLines(path);
    const Place place = Find(lines, section, key);
    if (!place.keyLine)
        return defaultValue;
    const QByteArray& text = lines[*place.keyLine].text;
    // The value is everything after the first '=', trimmed, so "key = a=b" gives "a=b".
    return QString::fromUtf8(text.mid(text.indexOf('=') + 1).trimmed());
}

int IniReadPositiveNumber(const QString& path, const QString& section, const QString& key,
                          int fallback)
{
    try {
        bool ok = false;
        // Passing an empty default makes a missing key fail toInt, so it falls back like zero, a
        // negative value or text.
        const int configured = IniReadString(path, section, key, {}).trimmed().toInt(&ok);
        if (ok && configured > 0)
            return configured;
    } catch (const std::exception&) {
    }
    return fallback;
}

bool IniHasKey(const QString& path, const QString& section, const QString& key)
{
    return Find(ReadLines(path), section, key).keyLine.has_value();
}

void IniWriteString(const QString& path, const QString& section, const QString& key,
                    const QString& value)
{
    auto lines = ReadLines(path);
    const QByteArray ending = LineEnding(lines);
    const Place place = Find(lines, section, key);
    // The key is written as given, with no spaces around '='.
    const QByteArray text = key.toUtf8() + '=' + value.toUtf8();
    if (place.keyLine) {
        // Only the text is replaced; the line keeps its original ending.
        lines[*place.keyLine].text = text;
    } else if (place.sectionHeader) {
        // sectionEnd - 1 is the header or the section's last line with content. If it was the
        // file's last line, it gets an ending so the new line starts on a line of its own.
        if (lines[place.sectionEnd - 1].ending.isEmpty())
            lines[place.sectionEnd - 1].ending = ending;
        // The new key is inserted right after the section's last line with content.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place.sectionEnd),
                     IniLine{text, ending});
    } else {
        // A missing section is appended at the end of the file, after an ending is given to the
        // old last line if it had none.
        if (!lines.empty() && lines.back().ending.isEmpty())
            lines.back().ending = ending;
        lines.push_back(IniLine{'[' + section.toUtf8() + ']', ending});
        lines.push_back(IniLine{text, ending});
    }
    WriteLines(path, lines);
}

void IniRemoveKey(const QString& path, const QString& section, const QString& key)
{
    auto lines = ReadLines(path);
    const Place place = Find(lines, section, key);
    // A missing key leaves the file untouched; it is not rewritten.
    if (!place.keyLine)
        return;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*place.keyLine));
    WriteLines(path, lines);
}
