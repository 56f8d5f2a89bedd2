#pragma once

#include <QByteArray>
#include <QString>

// Decoding in a charset that a page names by its label, for the charsets that the page decoding
// does not handle itself (it knows the UTF ones and Windows-1252): through Qt's codecs (ICU) on
// Linux, through the system's code pages on Windows, where Qt is built without ICU.
namespace NamedCharset {

// Whether `label` (lower case) names a charset this system can decode.
bool Known(const QByteArray& label);
// `bytes` decoded in the charset `label` names; only for a label Known() knows.
QString Decode(const QByteArray& bytes, const QByteArray& label);

} // namespace NamedCharset
