#pragma once

#include <QString>

#include <cstdint>

struct HtmlNode;

// What the rendered text and the serialiser need to know of an element, worked out once when
// the tree is built, so that reading a large page compares no names. Internal to the library.
namespace HtmlNodeTraits {

enum Trait : std::uint16_t
{
    Hidden = 1u << 0,     // not displayed by a browser's default style
    Block = 1u << 1,      // a line break before and after it
    Paragraph = 1u << 2,  // two line breaks before and after it
    KeepsSpace = 1u << 3, // pre and the like
    Cell = 1u << 4,       // td, th
    TablePart = 1u << 5,  // table, thead, tbody, tfoot, tr, colgroup: blank text is dropped
    Row = 1u << 6,        // tr
    RowGroup = 1u << 7,   // thead, tbody, tfoot
    Table = 1u << 8,      // table
    LineBreak = 1u << 9,  // br
    Void = 1u << 10,      // no content and no end tag
    RawText = 1u << 11,   // its text is serialised as it is
};

// The traits an HTML element of that lower-case name has, whatever its attributes.
std::uint16_t OfName(const QString& tag);
// The traits of a node whose kind, space, tag and attributes are set; byName is OfName(tag),
// when the caller has it at hand.
std::uint16_t Of(const HtmlNode& node, int byName = -1);

} // namespace HtmlNodeTraits
