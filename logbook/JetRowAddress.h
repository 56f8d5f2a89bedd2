#pragma once

#include <QtGlobal>

#include <compare>

// Where a row lies in a Jet database: its data page and its number on that page.
struct JetRowAddress
{
    quint32 Page = 0;
    quint16 Row = 0;
    auto operator<=>(const JetRowAddress&) const = default;
};
