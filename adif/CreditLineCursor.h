#pragma once

#include <QByteArray>

// A read position in a private copy of one credit line.
struct CreditLineCursor
{
    QByteArray Line;
    qsizetype Position = 0;
};
