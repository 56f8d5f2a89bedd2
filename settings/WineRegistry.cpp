/*
 * Parses Wine's user.reg for one key. Open reads the whole file as UTF-8 and joins continued
 * lines. It matches section names after unescaping and normalizing them. Quoted values of the
 * matching section go into a hash under lower-cased names: texts are decoded by TakeQuoted, and
 * every other type is kept as non-text, so ReadString throws for it. MapDosPath turns drive-letter
 * paths into files through the prefix's dosdevices links.
 */
#include "settings/WineRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <stdexcept>

namespace {

// Undoes the escapes Wine writes inside quoted texts and key names. `pos` starts after the
// opening quote and ends after the closing one; nothing when the quote is not closed.
std::optional<QString> TakeQuoted(const QString& line, qsizetype& pos)
{
    QString out;
    while (pos < line.size()) {
        const QChar c = line[pos++];
        if (c == u'"')
            return out;
        if (c != u'\\') {
            out += c;
            continue;
        }
        // A backslash at the very end leaves the quote unclosed.
        if (pos >= line.size())
            return std::nullopt;
        const QChar e = line[pos++];
        switch (e.unicode()) {
        case 'a': out += QChar(7); break;
        case 'b': out += QChar(8); break;
        case 'e': out += QChar(27); break;
        case 'f': out += QChar(12); break;
        case 'n': out += QChar(10); break;
        case 'r': out += QChar(13); break;
        case 't': out += QChar(9); break;
        case 'v': out += QChar(11); break;
        case 'x': {
            // Takes up to four hex digits: \x4a gives 74. With no digit, a literal x is kept.
            int digits = 0;
            uint value = 0;
            while (digits < 4 && pos < line.size() && isxdigit(line[pos].unicode())) {
                value = value * 16 + static_cast<uint>(QString(line[pos]).toUInt(nullptr, 16));
                ++pos;
                ++digits;
            }
            out += digits ? QChar(static_cast<char16_t>(value)) : QChar(u'x');
            break;
        }
        default:
            // Takes up to three octal digits: \101 gives 1*64+0*8+1 = 65. At most 0777, which is
            // 511, so it fits a char16_t.
            if (e >= u'0' && e <= u'7') {
                uint value = e.unicode() - '0';
                for (int i = 0; i < 2 && pos < line.size() && line[pos] >= u'0' && line[pos] <= u'7'; ++i)
                    value = value * 8 + (line[pos++].unicode() - '0');
                out += QChar(static_cast<char16_t>(value));
            } else {
                out += e;
            }
        }
    }
    return std::nullopt;
}

QString UnescapeKeyName(const QString& name)
{
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // A backslash keeps the next character as it is, so Software\\Vendor in the file reads as
        // Software\Vendor. A lone trailing backslash stays.
        if (name[i] == u'\\' && i + 1 < name.size())
            ++i;
        out += name[i];
    }
    return out;
}

QString NormalKeyPath(QString path)
{
    // Leading backslashes are stripped and case is folded, so \Software\X and software\x name the
    // same key.
    while (path.startsWith(u'\\'))
        path.remove(0, 1);
    return path.toLower();
}

// The file's logical lines: a line ending in a backslash continues on the next one.
QStringList LogicalLines(const QString& text)
{
    QStringList lines;
    QString current;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Section headers are never joined. Continuation pieces are trimmed, while the first piece
        // keeps its leading spaces.
        if (line.endsWith(u'\\') && !line.startsWith(u'[')) {
            line.chop(1);
            current += line.trimmed();
            continue;
        }
        current += current.isEmpty() ? line : line.trimmed();
        lines << current;
        current.clear();
    }
    if (!current.isEmpty())
        lines << current;
    return lines;
}

} // namespace

QString WineRegistryKey::Prefix()
{
    const QString prefix = qEnvironmentVariable("WINEPREFIX");
    return prefix.isEmpty() ? QDir::homePath() + QStringLiteral("/.wine") : prefix;
}

std::optional<WineRegistryKey> WineRegistryKey::Open(const QString& keyPath)
{
    QFile file(Prefix() + QStringLiteral("/user.reg"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString wanted = NormalKeyPath(keyPath);
    std::optional<WineRegistryKey> key;
    bool inKey = false;
    for (const QString& line : LogicalLines(QString::fromUtf8(file.readAll()))) {
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            if (close < 0) {
                inKey = false;
                continue;
            }
            if (inKey)
                break; // the key's values have all been read
            inKey = NormalKeyPath(UnescapeKeyName(line.mid(1, close - 1))) == wanted;
            // The key is made as soon as its header matches, so a key with no values opens as an
            // empty key, not as nothing.
            if (inKey)
                key.emplace();
            continue;
        }
        if (!inKey || !line.startsWith(u'"'))
            continue; // comments, "@" defaults, options and malformed lines
        qsizetype pos = 1;
        const auto name = TakeQuoted(line, pos);
        // A value line must have '=' straight after the closing quote of its name.
        if (!name || pos >= line.size() || line[pos] != u'=')
            continue;
        ++pos;
        const QString rest = line.mid(pos);
        Value value;
        qsizetype quote = -1;
        // quote is the offset of the opening quote in rest: 0 for a plain text, 4 after str:, 7
        // after str(2):. Other prefixes such as dword: and hex: leave the value non-text.
        if (rest.startsWith(u'"'))
            quote = 0;
        else if (rest.startsWith(QStringLiteral("str:\"")))
            quote = 4;
        else if (rest.startsWith(QStringLiteral("str(2):\"")))
            quote = 7;
        if (quote >= 0) {
            qsizetype textPos = pos + quote + 1;
            const auto text = TakeQuoted(line, textPos);
            // An unclosed text skips the whole line, so the name reads as absent.
            if (!text)
                continue;
            value.isText = true;
            value.text = *text;
        }
        // A name repeated in the section replaces its earlier value.
        key->values.insert(name->toLower(), value);
    }
    return key;
}

QString WineRegistryKey::ReadString(const QString& name) const
{
    const auto it = values.constFind(name.toLower());
    if (it == values.cend())
        return {};
    if (!it->isText)
        throw std::runtime_error(QStringLiteral("Invalid data type for '%1'").arg(name).toStdString());
    return it->text;
}

QString WineRegistryKey::MapDosPath(const QString& windowsPath)
{
    // Only paths that start with a drive letter and a colon are mapped; UNC and relative paths
    // come back unchanged.
    if (windowsPath.size() < 2 || windowsPath[1] != u':' || !windowsPath[0].isLetter())
        return windowsPath;
    const QString drive = Prefix() + QStringLiteral("/dosdevices/") + windowsPath[0].toLower() + u':';
    const QFileInfo link(drive);
    if (!link.exists())
        return windowsPath;
    QString rest = windowsPath.mid(2);
    rest.replace(u'\\', u'/');
    while (rest.startsWith(u'/'))
        rest.remove(0, 1);
    // canonicalFilePath resolves the link. If c: points to /home/u/.wine/drive_c, then C:\dir\file
    // becomes /home/u/.wine/drive_c/dir/file, and a bare C: gives the root alone.
    const QString root = link.canonicalFilePath();
    return rest.isEmpty() ? root : root + u'/' + rest;
}
