#pragma once
// The depth and node count of the tree gumbo builds, measured as the document model's copy
// of the tree measures it, with a stack of its own. Shared by the fuzz target and the page
// generator of this folder.
#include <gumbo.h>

#include <algorithm>
#include <cstddef>
#include <vector>

struct TreeShape
{
    int depth = 0; // ancestors of the deepest node, the document's included
    std::size_t nodes = 0;
};

inline const GumboVector* ChildrenOf(const GumboNode& node)
{
    if (node.type == GUMBO_NODE_DOCUMENT)
        return &node.v.document.children;
    if (node.type == GUMBO_NODE_ELEMENT || node.type == GUMBO_NODE_TEMPLATE)
        return &node.v.element.children;
    return nullptr;
}

inline TreeShape MeasureTree(const GumboNode* document)
{
    TreeShape shape;
    struct Open
    {
        const GumboNode* node;
        unsigned next;
    };
    std::vector<Open> stack{{document, 0}};
    while (!stack.empty()) {
        Open& top = stack.back();
        const GumboVector* children = ChildrenOf(*top.node);
        if (!children || top.next >= children->length) {
            stack.pop_back();
            continue;
        }
        const auto* child = static_cast<const GumboNode*>(children->data[top.next++]);
        shape.depth = std::max(shape.depth, int(stack.size()));
        ++shape.nodes;
        stack.push_back({child, 0});
    }
    return shape;
}
