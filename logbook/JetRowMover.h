#pragma once

#include "logbook/JetRowCodec.h"

#include <QByteArray>
#include <QtGlobal>

#include <compare>
#include <vector>

class JetPageAllocator;
class JetPageFile;

// A row's place: data page and row number.
struct JetRowPlace
{
    quint32 Page = 0;
    int Row = 0;
    auto operator<=>(const JetRowPlace&) const = default;
};

// Moves a row that has grown out of its page to another data page of its table, the way Jet
// does: the row's data becomes an overflow row there (flagged JetRowFlag::Moved, so that a
// table scan passes over it), and the row's own place keeps only a pointer to it (flagged
// JetRowFlag::Pointer), so that the indexes, which name that place, stay right.
class JetRowMover
{
public:
    JetRowMover(JetPageFile& file, const JetRowCodec& codec, JetPageAllocator& allocator);

    // Stores `row`, the new bytes of the row whose data lies at `data`, on another data page of
    // the table with room (a new page when none has room) and makes the row's place `home`
    // point there. `home` is `data` itself, or, when the row is an overflow row already, the
    // place of the pointer that leads to `data`; then `data` is marked deleted last. Each page
    // is decoded again after its change and before it is written (the rows it keeps must read
    // as before, the stored row as `cells`); the page file puts the pages on disk together.
    // Returns the row's new place.
    JetRowPlace Move(JetRowPlace home, JetRowPlace data, const QByteArray& row,
                     const std::vector<JetCell>& cells);

    int RowsMoved() const { return Moved; }

private:
    JetRowPlace Store(JetRowPlace home, JetRowPlace data, const QByteArray& row,
                      const std::vector<JetCell>& cells);
    void PointTo(JetRowPlace home, JetRowPlace data, JetRowPlace target);
    void MarkDeleted(JetRowPlace data);
    void Write(quint32 page, const QByteArray& bytes);

    JetPageFile& File;
    const JetRowCodec& Codec;
    JetPageAllocator& Allocator;
    int Moved = 0;
};
