#pragma once

#include <QByteArray>
#include <QString>

// Turns the bytes of a page into text the way a browser picks the encoding: a byte order
// mark first, then the charset of the Content-Type header, then a <meta> charset near the
// start of the page, and Windows-1252 when none of them names an encoding we know; then
// *guessed (when given) is set to true, else to false.
QString DecodePageBytes(const QByteArray& bytes, const QByteArray& contentType,
                        bool* guessed = nullptr);

// The bytes decoded in the encoding that a <meta> tag of the page names; a null string when
// no decoder knows the label or it names Windows-1252, the guess already made.
QString DecodeByMetaCharset(const QByteArray& bytes, const QByteArray& label);

// The charset parameter of a Content-Type header value, lower case; empty when absent.
QByteArray CharsetFromContentType(const QByteArray& contentType);

// The charset that a <meta charset> or <meta http-equiv="Content-Type"> tag in the first
// 1024 bytes declares, lower case; empty when none does.
QByteArray CharsetFromMeta(const QByteArray& bytes);

// The charset in the content value of <meta http-equiv="Content-Type">, lower case.
QByteArray CharsetFromMetaContent(const QByteArray& content);
