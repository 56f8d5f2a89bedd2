#pragma once

#include <QByteArray>

// Encodes a form field value as a browser does for application/x-www-form-urlencoded:
// letters, digits and "!$'()*-.@_" are copied, a space becomes "+", every other byte becomes
// "%" and two lower-case hex digits.
QByteArray FormUrlEncode(const QByteArray& text);
