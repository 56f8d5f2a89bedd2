/*
 * Decodes Jet 4 text, plain or compressed UCS-2, in one pass into a string sized for the longest
 * possible result. It gives up with false as soon as a unit at or above U+D800 appears, or when
 * nothing was decoded, so the caller can leave that text to libmdb.
 */
#include "logbook/JetUcs2.h"

#include <utility>

bool DecodeJetUcs2(const unsigned char* bytes, std::size_t size, QString& text)
{
    const bool compressed = size >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe;
    QString decoded(qsizetype(compressed ? size - 2 : size / 2), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(decoded.data());
    qsizetype length = 0;
    if (compressed) {
        bool oneByte = true;
        for (std::size_t i = 2; i < size;) {
            if (bytes[i] == 0) {
                oneByte = !oneByte;
                ++i;
            } else if (oneByte) {
                out[length++] = bytes[i++];
            } else if (i + 1 < size) {
                const char16_t unit = char16_t(bytes[i] | bytes[i + 1] << 8);
                // The test covers every unit from U+D800 up, not only surrogates, so private-use
                // and higher characters also go back to libmdb.
                if (unit >= 0xd800)
                    return false;
                out[length++] = unit;
                i += 2;
            } else {
                break; // an odd byte at the end, which libmdb drops
            }
        }
    } else {
        for (std::size_t i = 0; i + 1 < size; i += 2) {
            const char16_t unit = char16_t(bytes[i] | bytes[i + 1] << 8);
            if (unit >= 0xd800)
                return false;
            out[length++] = unit;
        }
    }
    // An empty result returns false as well, leaving libmdb to produce whatever it gives for such
    // a value.
    if (length == 0)
        return false;
    decoded.resize(length);
    text = std::move(decoded);
    return true;
}
