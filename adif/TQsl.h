#pragma once

#include <QByteArray>

// One credit read back from a line of the credit file.
struct TQsl
{
    QByteArray Callsign;
    double QsoDateTime = 0; // days since 30 December 1899 00:00, the fraction the time of day
    QByteArray Band;
    QByteArray Mode;
    QByteArray Dxcc;
    bool PaperQsl = false; // confirmed by a QSL card rather than by LoTW
};
