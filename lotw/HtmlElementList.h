#pragma once

#include "lotw/HtmlElement.h"

#include <vector>

// Elements found by a look-up, in document order.
class HtmlElementList
{
public:
    HtmlElementList() = default;
    explicit HtmlElementList(std::vector<HtmlElement> elements);

    int length() const { return static_cast<int>(elements.size()); }
    // The element at index; a null element when index is out of range.
    HtmlElement item(int index) const;

private:
    std::vector<HtmlElement> elements;
};
