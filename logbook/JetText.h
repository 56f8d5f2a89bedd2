#pragma once

#include <QString>
#include <QStringView>

#include <string>

// Text equality as the Jet engine compares text: equal when equal ignoring case (Unicode simple
// case folding) and ignoring trailing blanks and trailing NUL characters on either side.
// NULL is not a text here: callers keep NULL apart, as NULL equals nothing.
class JetText
{
public:
    static bool Equal(QStringView a, QStringView b);
    // A key that is equal for two texts exactly when Equal() holds for them.
    static QString Key(QStringView text);
    // Appends Key(text) to `key`: for keys built in a buffer that is used again and again.
    static void AppendKey(QStringView text, std::u16string& key);
    // The text without its trailing blanks and NUL characters.
    static QStringView Trimmed(QStringView text);
};
