#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// What the mismatch report compares of one credit, decoded from its line.
struct CreditFacts
{
    int Line = 0; // its line number in the credit file, the first line being 1
    QString Call, Band, Mode;
    std::optional<qint64> Dxcc;
    double Begin = 0; // days since 1899-12-30; a paper credit's is its day's midnight
    double WindowStart = 0, WindowEnd = 0; // the times a match may begin at, both included
    bool Paper = false;                    // confirmed by a paper card rather than LoTW
};
