#pragma once

#include <QString>
#include <QStringView>

// Text equality as the Jet engine compares text: equal when equal ignoring case (Unicode simple
// case folding) and ignoring trailing blanks and trailing NUL characters on either side.
// NULL is not a text here: callers keep NULL apart, as NULL equals nothing.
class JetText
{
public:
    static bool Equal(QStringView a, QStringView b);
    // A key that is equal for two texts exactly when Equal() holds for them.
    static QString Key(QStringView text);
    // The text without its trailing blanks and NUL characters.
    static QStringView Trimmed(QStringView text);
};
