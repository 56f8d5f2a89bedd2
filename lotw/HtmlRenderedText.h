#pragma once

#include <QString>

struct HtmlTree;

// The text of node `index` as a browser renders it with the default style of each element
// (the innerText rules): white space collapsed, table cells separated by tabs, rows and
// blocks by line breaks, hidden elements left out, no white space at either end (but for
// the spaces that a <pre> element keeps).
QString RenderedText(const HtmlTree& tree, int index);
