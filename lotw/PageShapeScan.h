#pragma once

#include <QString>

#include <cstddef>

// A look at a page's tokens before it is parsed: how deeply the parser's tree builder would
// nest its elements and about how many nodes it would build. It follows the tree builder's
// rules where they decide the nesting (end tags within their scope or below a special
// element, a new cell or row closing the last and tags of a table ignored outside one, a
// block closing an open paragraph, formatting elements opened again, and moved or made anew
// by a misnested end tag, the elements the parser adds around cells and rows, the end of a
// form, white space it keeps apart from the text after it) and errs on the large side
// wherever it does not follow them exactly, and reads a select element's content as the
// parser does; a page with svg, math, template or frameset elements, which no page of LoTW
// has and whose rules it does not follow, is refused.
// A parser spends time that grows with the nesting for every element, so a page deeper than
// MostDepth or with more than MostNodes nodes is refused before it is parsed; no real page
// comes near either. Runs in time linear in the page, without recursion.
class PageShapeScan
{
public:
    static constexpr int MostDepth = 500;
    static constexpr int MostNodes = 1000000;

    struct Shape
    {
        int depth = 0;         // the most levels of the tree, the document's included
        std::size_t nodes = 0; // the nodes it has, or more
        QString refused;       // why the page is refused, or an empty text
    };

    // The shape the scan finds, up to where it refuses the page, and why it refuses it.
    static Shape Measure(const char* utf8, std::size_t size);
    // The same check for a tree as it was built: its depth and node count.
    static QString CheckBuilt(int depth, std::size_t nodes);
};
