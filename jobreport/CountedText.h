#pragma once

#include <QByteArray>
#include <QtGlobal>

// A count with the words that follow it in the right number: Counted(1, "credit was", "credits
// were") gives "1 credit was", Counted(3, ...) "3 credits were".
inline QByteArray Counted(qint64 count, const char* one, const char* many)
{
    return QByteArray::number(count) + ' ' + (count == 1 ? one : many);
}
