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
    // Code point by code point with the simple folding that compare() uses; QString's own
    // toCaseFolded() would fold some characters to several (full folding: U+00DF to "ss").
    const QStringView trimmed = Trimmed(text);
    QString key;
    key.reserve(trimmed.size());
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        char32_t code = trimmed[i].unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < trimmed.size() &&
            trimmed[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(trimmed[i].unicode(), trimmed[i + 1].unicode());
            ++i;
        }
        const char32_t folded = QChar::toCaseFolded(code);
        if (QChar::requiresSurrogates(folded)) {
            key.append(QChar(QChar::highSurrogate(folded)));
            key.append(QChar(QChar::lowSurrogate(folded)));
        } else {
            key.append(QChar(char16_t(folded)));
        }
    }
    return key;
}
