/*
 * Decodes named charsets through QStringDecoder; an unknown label yields an invalid decoder, which
 * Known reports as false.
 */
#include "lotw/NamedCharset.h"

#include <QStringDecoder>

namespace NamedCharset {

bool Known(const QByteArray& label)
{
    return QStringDecoder(label.constData()).isValid();
}

QString Decode(const QByteArray& bytes, const QByteArray& label)
{
    return QStringDecoder(label.constData(), QStringDecoder::Flag::Stateless)(bytes);
}

} // namespace NamedCharset
