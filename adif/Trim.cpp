/*
 * Strips spaces and control bytes from both ends, comparing each byte as unsigned so bytes of 128
 * and above stay.
 */
#include "adif/Trim.h"

namespace {

bool IsTrimmed(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

QByteArray Trim(const QByteArray& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsTrimmed(text[begin]))
        ++begin;
    while (end > begin && IsTrimmed(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}
