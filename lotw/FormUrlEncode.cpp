/*
 * Encodes a form field byte by byte, with IsCopied deciding which bytes pass unchanged and
 * FormUrlEncode writing the others.
 */
#include "lotw/FormUrlEncode.h"

namespace {

bool IsCopied(unsigned char byte)
{
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9'))
        return true;
    switch (byte) {
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '-':
    case '.':
    case '@':
    case '_':
        return true;
    default:
        return false;
    }
}

} // namespace

QByteArray FormUrlEncode(const QByteArray& text)
{
    static const char Hex[] = "0123456789abcdef";
    QByteArray result;
    // Three output bytes for each input byte is the worst case, so the appends below never grow
    // the buffer again.
    result.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsCopied(byte)) {
            result.append(c);
        } else if (byte == ' ') {
            result.append('+');
        } else {
            result.append('%');
            // The high four bits come first, then the low four: a colon, byte 0x3a, becomes "%3a".
            result.append(Hex[byte >> 4]);
            result.append(Hex[byte & 0x0F]);
        }
    }
    return result;
}
