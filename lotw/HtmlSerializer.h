#pragma once

#include <QString>

struct HtmlTree;

// The mark-up of the children of node `index`, as a browser serialises it for innerHTML but
// with the tag names of HTML elements in upper case ("<B>bold</B>").
QString SerializeChildren(const HtmlTree& tree, int index);
