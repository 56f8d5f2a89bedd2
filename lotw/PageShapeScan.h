#pragma once

#include <QString>

#include <cstddef>

// A quick look at a page's tags before it is parsed: how deeply the parser would nest its
// elements and about how many nodes it would build, following the rules by which an HTML
// parser closes elements (end tags within their scope, a new cell or row closing the last,
// a block closing an open paragraph, formatting elements opened again). It errs on the large
// side. A parser spends time that grows with the nesting for every element, so a page deeper
// than MostDepth or with more than MostNodes nodes is refused before it is parsed; no real
// page comes near either. Runs in time linear in the page, without recursion.
class PageShapeScan
{
public:
    static constexpr int MostDepth = 500;
    static constexpr int MostNodes = 1000000;

    // Why the page is refused, or an empty text.
    static QString Check(const char* utf8, std::size_t size);
    // The same check for a tree as it was built: its depth and node count.
    static QString CheckBuilt(int depth, std::size_t nodes);
};
