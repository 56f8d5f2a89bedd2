#include "logbook/JetText.h"

QStringView JetText::Trimmed(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u'\0'))
        --end;
    return text.first(end);
}

bool JetText::Equal(QStringView a, QStringView b)
{
    return Trimmed(a).compare(Trimmed(b), Qt::CaseInsensitive) == 0;
}

QString JetText::Key(QStringView text)
{
    std::u16string key;
    AppendKey(text, key);
    return QString::fromUtf16(key.data(), qsizetype(key.size()));
}

void JetText::AppendKey(QStringView text, std::u16string& key)
{
    // Code point by code point with the simple folding that compare() uses; QString's own
    // toCaseFolded() would fold some characters to several (full folding: U+00DF to "ss").
    // In ASCII that folding maps A-Z to a-z and nothing else.
    const QStringView trimmed = Trimmed(text);
    const char16_t* units = trimmed.utf16();
    const qsizetype size = trimmed.size();
    key.reserve(key.size() + size_t(size));
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            key.push_back(unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit);
            continue;
        }
        char32_t code = unit;
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            code = QChar::surrogateToUcs4(unit, units[i + 1]);
            ++i;
        }
        const char32_t folded = QChar::toCaseFolded(code);
        if (QChar::requiresSurrogates(folded)) {
            key.push_back(QChar::highSurrogate(folded));
            key.push_back(QChar::lowSurrogate(folded));
        } else {
            key.push_back(char16_t(folded));
        }
    }
}
