/*
 * Both overloads take the text by value and return it, same length, with each code below 32 or
 * equal to 127 turned into a space.
 */
#include "lotw/SingleLine.h"

namespace {

constexpr int FirstPrintable = 32;
constexpr int Delete = 127;

bool IsControl(unsigned code)
{
    return code < FirstPrintable || code == Delete;
}

} // namespace

QByteArray SingleLine(QByteArray text)
{
    for (char& c : text) {
        if (IsControl(static_cast<unsigned char>(c)))
            c = ' ';
    }
    return text;
}

QString SingleLine(QString text)
{
    for (QChar& c : text) {
        if (IsControl(c.unicode()))
            c = u' ';
    }
    return text;
}
