#include "adif/CodePage.h"

#include <windows.h>

namespace {

// A character the code page lacks becomes the code page's default character ('?'), never a
// look-alike of the code page ("best fit": a-macron would become a plain a). UTF-8, which a
// system may have as its ANSI code page, lacks none and takes no such flag (the call fails).
bool AnsiIsUtf8()
{
    return GetACP() == CP_UTF8;
}

// A character beyond 16 bits (a surrogate pair) that the code page lacks is one character: one
// '?', whether or not the system's conversion counts the pair's halves apart.
QString PairsAsOne(const QString& text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            if (result.isNull())
                result = text.left(i);
            result += QLatin1Char('?');
            ++i;
        } else if (!result.isNull()) {
            result += c;
        }
    }
    return result.isNull() ? text : result;
}

} // namespace

// On Windows the texts are in the system's ANSI code page.
QByteArray ToAnsi(const QString& text)
{
    if (text.isEmpty())
        return {};
    const bool utf8 = AnsiIsUtf8();
    const QString converted = utf8 ? text : PairsAsOne(text);
    const auto* wide = reinterpret_cast<const wchar_t*>(converted.utf16());
    const int length = int(converted.size());
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int size = WideCharToMultiByte(CP_ACP, flags, wide, length, nullptr, 0, nullptr, nullptr);
    QByteArray result(size, Qt::Uninitialized);
    WideCharToMultiByte(CP_ACP, flags, wide, length, result.data(), size, nullptr, nullptr);
    return result;
}

QString FromAnsi(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    const int length = int(bytes.size());
    const int size = MultiByteToWideChar(CP_ACP, 0, bytes.constData(), length, nullptr, 0);
    QString result(size, Qt::Uninitialized);
    MultiByteToWideChar(CP_ACP, 0, bytes.constData(), length,
                        reinterpret_cast<wchar_t*>(result.data()), size);
    return result;
}
