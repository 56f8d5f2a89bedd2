#pragma once

#include <QString>

#include <cstddef>

// The text of a Jet row, decoded by the program itself from the bytes of the page, so that every
// system reads a logbook's text the same way whatever character conversion its libmdb was built
// with.
namespace JetTextDecoding {

// Jet 4 text is UCS-2: two bytes a character, or compressed: after the mark 0xFF 0xFE one byte a
// character, each 0x00 switching to two bytes a character and back. A unit of a surrogate pair
// (UCS-2 has none) becomes '?', and an odd byte at the end is dropped.
QString Jet4(const unsigned char* bytes, std::size_t size);

// Jet 3 text in Windows code page 1252, the code page an Access 97 database of a Western system
// keeps; the five bytes that code page leaves undefined become '?'.
QString Windows1252(const unsigned char* bytes, std::size_t size);

} // namespace JetTextDecoding
