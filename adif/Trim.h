#pragma once

#include <QByteArray>

// Removes every byte of code 32 or less from both ends; bytes of 128 and above stay.
QByteArray Trim(const QByteArray& text);
