#pragma once

#include <QString>

#include <cstddef>

// Jet 4 text is UCS-2: two bytes a character, or compressed: after the mark 0xFF 0xFE one byte a
// character, each 0x00 switching to two bytes a character and back. Decodes such bytes as libmdb
// does, without its way through iconv and UTF-8, for the text that this is sure for: every
// character below U+D800 (libmdb writes '?' for a surrogate) and at least one of them. Returns
// false for other text, leaving `text` as it was; libmdb decodes that.
bool DecodeJetUcs2(const unsigned char* bytes, std::size_t size, QString& text);
