/*
 * Picks the encoding of a page in the order browsers use and decodes it. DecodePageBytes tries a
 * byte order mark, then the Content-Type charset from CharsetFromContentType, then a <meta>
 * declaration that CharsetFromMeta's prescan finds. When none of these names a known encoding, it
 * falls back to Windows-1252 through FromAnsi. EncodingOf maps a label to a built-in decoder or to
 * Other, which NamedCharset handles. An unknown label is treated as absent, so the next source is
 * tried.
 */
#include "lotw/PageDecoding.h"

#include "adif/CodePage.h"
#include "lotw/NamedCharset.h"

#include <QList>
#include <QStringDecoder>

#include <optional>

namespace {

// Other stands for a label that only NamedCharset knows; Decode then passes that label on to it.
enum class Encoding
{
    Windows1252,
    Utf8,
    Utf16Le,
    Utf16Be,
    Other
};

// Labels that browsers read as Windows-1252 (Latin-1 and ASCII included) or as UTF-8/16.
const char* const Windows1252Labels[] = {"ansi_x3.4-1968",
                                         "ascii",
                                         "cp1252",
                                         "cp819",
                                         "csisolatin1",
                                         "ibm819",
                                         "iso-8859-1",
                                         "iso-ir-100",
                                         "iso8859-1",
                                         "iso88591",
                                         "iso_8859-1",
                                         "iso_8859-1:1987",
                                         "l1",
                                         "latin1",
                                         "us-ascii",
                                         "windows-1252",
                                         "x-cp1252",
                                         "x-user-defined"};
const char* const Utf8Labels[] = {
    "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"};
const char* const Utf16LeLabels[] = {"csunicode",   "iso-10646-ucs-2", "ucs-2",   "unicode",
                                     "unicodefeff", "utf-16",          "utf-16le"};
const char* const Utf16BeLabels[] = {"unicodefffe", "utf-16be"};

// Compares the bytes exactly, so callers pass labels that are already trimmed and in lower case.
template <size_t N> bool IsOneOf(const QByteArray& label, const char* const (&labels)[N])
{
    for (const char* known : labels) {
        if (label == known)
            return true;
    }
    return false;
}

// The encoding a label names; nothing for a label that no decoder knows.
std::optional<Encoding> EncodingOf(const QByteArray& label)
{
    if (label.isEmpty())
        return std::nullopt;
    if (IsOneOf(label, Windows1252Labels))
        return Encoding::Windows1252;
    if (IsOneOf(label, Utf8Labels))
        return Encoding::Utf8;
    if (IsOneOf(label, Utf16LeLabels))
        return Encoding::Utf16Le;
    if (IsOneOf(label, Utf16BeLabels))
        return Encoding::Utf16Be;
    if (NamedCharset::Known(label))
        return Encoding::Other;
    return std::nullopt;
}

QString Decode(const QByteArray& bytes, Encoding encoding, const QByteArray& label)
{
    switch (encoding) {
    case Encoding::Windows1252:
        return FromAnsi(bytes);
    case Encoding::Utf8:
        return QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless)(bytes);
    case Encoding::Utf16Le:
        return QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless)(bytes);
    case Encoding::Utf16Be:
        return QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless)(bytes);
    case Encoding::Other:
        break;
    }
    return NamedCharset::Decode(bytes, label);
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Reads one attribute of a tag at pos, as the encoding prescan of a browser does. Returns
// false at the end of the tag.
bool NextAttribute(const QByteArray& text, qsizetype& pos, QByteArray& name, QByteArray& value)
{
    const qsizetype size = text.size();
    // Slashes are skipped like spaces, so the "/>" of a self-closing tag ends at its '>'.
    while (pos < size && (IsSpace(text[pos]) || text[pos] == '/'))
        ++pos;
    if (pos >= size || text[pos] == '>')
        return false;
    name.clear();
    value.clear();
    // The name runs to '=', '/', '>' or a space and is then lower-cased, so CHARSET matches
    // "charset".
    while (pos < size && text[pos] != '=' && text[pos] != '/' && text[pos] != '>' &&
           !IsSpace(text[pos]))
        name.append(text[pos++]);
    name = name.toLower();
    while (pos < size && IsSpace(text[pos]))
        ++pos;
    // An attribute without '=' still counts, with an empty value.
    if (pos >= size || text[pos] != '=')
        return true;
    ++pos;
    while (pos < size && IsSpace(text[pos]))
        ++pos;
    if (pos < size && (text[pos] == '"' || text[pos] == '\'')) {
        const char quote = text[pos++];
        while (pos < size && text[pos] != quote)
            value.append(text[pos++]);
        // Steps past the closing quote. With an unclosed quote, pos ends one past size, which the
        // callers' pos < size tests treat as the end.
        ++pos;
    } else {
        // An unquoted value ends at a space or '>': for charset=utf-8> the value is "utf-8".
        while (pos < size && !IsSpace(text[pos]) && text[pos] != '>')
            value.append(text[pos++]);
    }
    return true;
}

} // namespace

QByteArray CharsetFromMetaContent(const QByteArray& content)
{
    const QByteArray lower = content.toLower();
    qsizetype pos = 0;
    // Each occurrence of "charset" is tried in turn, and one not followed by '=' (spaces allowed)
    // is skipped: "charset-x; charset=utf-8" yields "utf-8".
    while ((pos = lower.indexOf("charset", pos)) >= 0) {
        pos += 7;
        qsizetype p = pos;
        while (p < lower.size() && IsSpace(lower[p]))
            ++p;
        if (p >= lower.size() || lower[p] != '=')
            continue;
        ++p;
        while (p < lower.size() && IsSpace(lower[p]))
            ++p;
        if (p < lower.size() && (lower[p] == '"' || lower[p] == '\'')) {
            // A quoted value needs its closing quote; without one the result is empty rather than
            // the rest of the text.
            const qsizetype close = lower.indexOf(lower[p], p + 1);
            return close < 0 ? QByteArray() : lower.mid(p + 1, close - p - 1);
        }
        qsizetype e = p;
        // An unquoted value stops at a space or ';': "text/html; charset=ISO-8859-2; x" gives
        // "iso-8859-2", in lower case because the whole content was lowered.
        while (e < lower.size() && !IsSpace(lower[e]) && lower[e] != ';')
            ++e;
        return lower.mid(p, e - p);
    }
    return {};
}

QByteArray CharsetFromContentType(const QByteArray& contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    // Starts at 1 because the first part is the media type itself; the first charset parameter
    // found wins.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype equals = parts[i].indexOf('=');
        if (equals < 0 || parts[i].left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parts[i].mid(equals + 1).trimmed();
        // Only a value quoted at both ends loses its quotes: "\"UTF-8\"" gives "utf-8".
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value.trimmed().toLower();
    }
    return {};
}

QByteArray CharsetFromMeta(const QByteArray& bytes)
{
    // Only the first 1024 bytes are searched, as in the browser prescan; a declaration further on
    // is never seen.
    const QByteArray text = bytes.left(1024);
    const qsizetype size = text.size();
    qsizetype pos = 0;
    QByteArray name;
    QByteArray value;
    while (pos < size) {
        // A comment is skipped whole, so a <meta> inside it is ignored; an unclosed comment ends
        // the search.
        if (text.mid(pos, 4) == "<!--") {
            const qsizetype close = text.indexOf("-->", pos + 4);
            if (close < 0)
                break;
            pos = close + 3;
        } else if (text.mid(pos, 5).toLower() == "<meta" && pos + 5 < size &&
                   (IsSpace(text[pos + 5]) || text[pos + 5] == '/')) {
            // Inside a <meta>, the first charset attribute counts and the last http-equiv decides.
            // The content attribute's charset is used only when http-equiv is content-type and no
            // charset attribute was given.
            pos += 5;
            QByteArray charset;
            QByteArray content;
            bool contentTypeEquiv = false;
            while (NextAttribute(text, pos, name, value)) {
                if (name == "charset" && charset.isEmpty())
                    charset = value.trimmed().toLower();
                else if (name == "http-equiv")
                    contentTypeEquiv = value.trimmed().toLower() == "content-type";
                else if (name == "content" && content.isEmpty())
                    content = value;
            }
            if (charset.isEmpty() && contentTypeEquiv)
                charset = CharsetFromMetaContent(content);
            // A <meta> that names an unknown charset is passed over, and the search goes on to the
            // next tag.
            if (!charset.isEmpty() && EncodingOf(charset))
                return charset;
        } else if (text[pos] == '<' && pos + 1 < size &&
                   (IsLetter(text[pos + 1]) ||
                    (text[pos + 1] == '/' && pos + 2 < size && IsLetter(text[pos + 2])))) {
            // Another tag: skip its name and attributes, whose values may hold a '>'.
            while (pos < size && !IsSpace(text[pos]) && text[pos] != '>')
                ++pos;
            // Reading the attributes keeps a '>' inside a quoted value from ending the tag too
            // soon; the ++pos then steps past the real '>'.
            while (NextAttribute(text, pos, name, value)) {
            }
            ++pos;
        } else if (text.mid(pos, 2) == "<!" || text.mid(pos, 2) == "</" ||
                   text.mid(pos, 2) == "<?") {
            // Other markup (<!DOCTYPE, </ followed by a non-letter, <?) ends at the first '>';
            // with none, the search stops.
            const qsizetype close = text.indexOf('>', pos + 2);
            if (close < 0)
                break;
            pos = close + 1;
        } else {
            ++pos;
        }
    }
    return {};
}

QString DecodeByMetaCharset(const QByteArray& bytes, const QByteArray& label)
{
    auto encoding = EncodingOf(label);
    // A null result tells the caller to keep the Windows-1252 decoding; for a Windows-1252 label,
    // decoding again would give the same text.
    if (!encoding || *encoding == Encoding::Windows1252)
        return {};
    // A page cannot declare UTF-16 about itself in ASCII bytes; browsers read it as UTF-8.
    if (*encoding == Encoding::Utf16Le || *encoding == Encoding::Utf16Be)
        encoding = Encoding::Utf8;
    return Decode(bytes, *encoding, label);
}

QString DecodePageBytes(const QByteArray& bytes, const QByteArray& contentType, bool* guessed)
{
    if (guessed)
        *guessed = false;
    // A byte order mark overrides every declaration and is cut off before decoding.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Decode(bytes.mid(3), Encoding::Utf8, {});
    if (bytes.startsWith("\xFF\xFE"))
        return Decode(bytes.mid(2), Encoding::Utf16Le, {});
    if (bytes.startsWith("\xFE\xFF"))
        return Decode(bytes.mid(2), Encoding::Utf16Be, {});

    // A header charset that no decoder knows is ignored, and the <meta> prescan is tried next.
    const QByteArray headerLabel = CharsetFromContentType(contentType);
    if (const auto encoding = EncodingOf(headerLabel))
        return Decode(bytes, *encoding, headerLabel);

    const QByteArray metaLabel = CharsetFromMeta(bytes);
    if (EncodingOf(metaLabel)) {
        const QString text = DecodeByMetaCharset(bytes, metaLabel);
        // A <meta> label counts as found even when it names Windows-1252, so *guessed stays false
        // in that case.
        return text.isNull() ? FromAnsi(bytes) : text;
    }
    // Only here, when no mark, header or <meta> label is known, is the result a guess.
    if (guessed)
        *guessed = true;
    return FromAnsi(bytes);
}
