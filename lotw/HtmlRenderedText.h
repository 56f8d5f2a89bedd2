#pragma once

#include <QString>

struct HtmlTree;

// The text of node `index` as a browser renders it with the default style of each element
// (the innerText rules): white space collapsed, table cells separated by tabs, rows and
// blocks by line breaks, hidden elements left out, no white space at either end (but for
// the spaces that a <pre> element keeps).
// With mostVisible at 0 or more, a null text instead once the text holds more than
// mostVisible characters other than white space; the rest of the element is not read.
QString RenderedText(const HtmlTree& tree, int index, qsizetype mostVisible = -1);
