/*
 * Holds the found elements by value; item() bounds-checks and otherwise returns a null element.
 */
#include "lotw/HtmlElementList.h"

HtmlElementList::HtmlElementList(std::vector<HtmlElement> elements) : elements(std::move(elements))
{
}

HtmlElement HtmlElementList::item(int index) const
{
    if (index < 0 || index >= length())
        return {};
    return elements[size_t(index)];
}
