/*
 * Finds an attribute by exact, case-sensitive name; the first match wins.
 */
#include "lotw/HtmlTree.h"

const QString* HtmlNode::attribute(const QString& name) const
{
    for (const auto& [key, value] : attributes) {
        if (key == name)
            return &value;
    }
    return nullptr;
}
