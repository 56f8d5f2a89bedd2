/*
 * Decodes the bytes of a Jet text value into a QString, either Jet 4 UCS-2 (plain or compressed)
 * or single-byte code page 1252, without going through libmdb. Both functions allocate a string of
 * the greatest length the input could give, write UTF-16 units straight into it and, for Jet 4,
 * shrink it to what was written. An input that yields no character gives a null QString.
 */
#include "logbook/JetTextDecoding.h"

namespace {

constexpr unsigned char CompressedMark0 = 0xff;
constexpr unsigned char CompressedMark1 = 0xfe;
constexpr char16_t SurrogateFirst = 0xd800;
constexpr char16_t SurrogateLast = 0xdfff;
constexpr char16_t Unknown = u'?';

char16_t Ucs2Unit(const unsigned char* at)
{
    // The unit is read little-endian, so bytes 0x41 0x00 give U+0041; any unit from U+D800 to
    // U+DFFF becomes '?'.
    const char16_t unit = char16_t(at[0] | at[1] << 8);
    return unit >= SurrogateFirst && unit <= SurrogateLast ? Unknown : unit;
}

// Code page 1252 from 0x80 to 0x9F, where it differs from Latin-1; 0 where it is undefined.
constexpr char16_t Windows1252High[32] = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017d, 0,      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178,
};
constexpr unsigned char Windows1252HighFirst = 0x80;
constexpr unsigned char Windows1252HighLast = 0x9f;

} // namespace

namespace JetTextDecoding {

QString Jet4(const unsigned char* bytes, std::size_t size)
{
    const bool compressed = size >= 2 && bytes[0] == CompressedMark0 && bytes[1] == CompressedMark1;
    // Compressed input gives at most one character a byte after the two-byte mark, and plain input
    // one per byte pair, so this size is an upper bound that `out` never passes.
    QString decoded(qsizetype(compressed ? size - 2 : size / 2), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(decoded.data());
    qsizetype length = 0;
    if (compressed) {
        bool oneByte = true;
        for (std::size_t i = 2; i < size;) {
            if (bytes[i] == 0) {
                // A zero byte is never a character in compressed text; it only flips the width, so
                // FF FE 41 00 42 01 decodes to 'A' and then U+0142.
                oneByte = !oneByte;
                ++i;
            } else if (oneByte) {
                out[length++] = bytes[i++];
            } else if (i + 1 < size) {
                out[length++] = Ucs2Unit(bytes + i);
                i += 2;
            } else {
                break;
            }
        }
    } else {
        for (std::size_t i = 0; i + 1 < size; i += 2)
            out[length++] = Ucs2Unit(bytes + i);
    }
    // No characters at all gives a null QString rather than an empty one sized by the input.
    if (length == 0)
        return QString();
    decoded.resize(length);
    return decoded;
}

QString Windows1252(const unsigned char* bytes, std::size_t size)
{
    if (size == 0)
        return QString();
    QString decoded(qsizetype(size), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(decoded.data());
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char byte = bytes[i];
        // Bytes below 0x80 and from 0xA0 up have the same code points in Latin-1 and code page
        // 1252, so they are copied through; only 0x80 to 0x9F go through the table.
        if (byte < Windows1252HighFirst || byte > Windows1252HighLast) {
            out[i] = byte;
        } else {
            const char16_t unit = Windows1252High[byte - Windows1252HighFirst];
            out[i] = unit ? unit : Unknown;
        }
    }
    return decoded;
}

} // namespace JetTextDecoding
