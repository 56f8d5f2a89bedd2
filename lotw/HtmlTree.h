#pragma once

#include <QString>
#include <QUrl>

#include <cstdint>
#include <utility>
#include <vector>

// The parsed page as the document model keeps it, copied out of the parser's output so that
// the parser's memory is freed at once. The nodes are stored in document order, so the
// descendants of a node are the nodes after it up to its `end`; nothing needs recursion,
// however deeply a page nests. Internal to the library.
struct HtmlNode
{
    enum class Kind
    {
        Document,
        Element,
        Text,
        Comment
    };
    enum class Space
    {
        Html,
        Svg,
        MathMl
    };

    Kind kind = Kind::Element;
    Space space = Space::Html;
    QString tag;  // lower case for HTML elements
    QString text; // text and comment content
    std::vector<std::pair<QString, QString>> attributes;
    int parent = -1;
    int end = 0;              // one past the node's last descendant
    std::uint16_t traits = 0; // HtmlNodeTraits, for elements

    const QString* attribute(const QString& name) const; // null when absent
    bool isHtml(const char* name) const
    {
        return kind == Kind::Element && space == Space::Html && tag == QLatin1String(name);
    }
};

struct HtmlTree
{
    std::vector<HtmlNode> nodes; // nodes[0] is the document
    QUrl address;
    QUrl base; // the address, or the first <base href> resolved against it
};
