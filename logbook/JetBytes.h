/*
 * Reads 16- and 32-bit little-endian integers from raw pointers or byte-array offsets, and writes
 * 16-bit ones. No bounds are checked, so callers must keep at+2 or at+4 inside the array.
 */
#pragma once

#include <QByteArray>
#include <QtEndian>
#include <QtGlobal>

// Little-endian numbers as Jet pages store them.
namespace JetBytes {

inline quint16 Get16(const void* p)
{
    return qFromLittleEndian<quint16>(p);
}

inline quint32 Get32(const void* p)
{
    return qFromLittleEndian<quint32>(p);
}

inline quint16 Get16(const QByteArray& bytes, qsizetype at)
{
    return Get16(bytes.constData() + at);
}

inline quint32 Get32(const QByteArray& bytes, qsizetype at)
{
    return Get32(bytes.constData() + at);
}

inline void Put16(void* p, quint16 value)
{
    qToLittleEndian<quint16>(value, p);
}

} // namespace JetBytes
