/*
 * Answers the look-ups of one element by reading the flat node array of the shared tree. Each
 * element is an index into tree->nodes, and its descendants are the nodes from index + 1 up to
 * that node's end, so every search is a single forward loop with no recursion. Rendered text and
 * mark-up are handed to RenderedText and SerializeChildren, which walk the same range. A handle
 * built without a tree gets index -1 and so is null, and each method checks isNull() before it
 * touches the nodes.
 */
#include "lotw/HtmlElement.h"

#include "lotw/HtmlElementList.h"
#include "lotw/HtmlRenderedText.h"
#include "lotw/HtmlSerializer.h"
#include "lotw/HtmlTree.h"

// The index is kept only when a tree is given; with a null tree the handle is forced to -1, so
// isNull() holds and no accessor dereferences the missing tree.
HtmlElement::HtmlElement(std::shared_ptr<const HtmlTree> tree, int index)
    : tree(std::move(tree)), index(this->tree ? index : -1)
{
}

QString HtmlElement::tagName() const
{
    if (isNull())
        return {};
    const HtmlNode& node = tree->nodes[index];
    return node.space == HtmlNode::Space::Html ? node.tag.toUpper() : node.tag;
}

QString HtmlElement::id() const
{
    return getAttribute(QStringLiteral("id"));
}

QString HtmlElement::getAttribute(const QString& name) const
{
    if (isNull())
        return {};
    // The name is lowered before HtmlNode::attribute, which compares exactly, so
    // getAttribute("ID") looks for the key "id".
    const QString* value = tree->nodes[index].attribute(name.toLower());
    return value ? *value : QString();
}

QString HtmlElement::innerText() const
{
    return isNull() ? QString() : RenderedText(*tree, index);
}

QString HtmlElement::innerTextOfAtMost(qsizetype mostVisible) const
{
    return isNull() ? QString() : RenderedText(*tree, index, mostVisible);
}

bool HtmlElement::textNodesHold(QChar c) const
{
    if (isNull())
        return false;
    const auto& nodes = tree->nodes;
    // Every node from index + 1 up to end is a descendant, so text nodes of nested elements at any
    // depth are searched too.
    for (int i = index + 1; i < nodes[index].end; ++i) {
        if (nodes[i].kind == HtmlNode::Kind::Text && nodes[i].text.contains(c))
            return true;
    }
    return false;
}

QString HtmlElement::innerHTML() const
{
    return isNull() ? QString() : SerializeChildren(*tree, index);
}

QString HtmlElement::href() const
{
    if (isNull())
        return {};
    const QString* value = tree->nodes[index].attribute(QStringLiteral("href"));
    if (!value)
        return {};
    // As a browser reads an address: no white space at the ends, none of tab and line feed.
    QString text = value->trimmed();
    text.remove(u'\t').remove(u'\n').remove(u'\r');
    if (text.isEmpty()) // the page's own address
        return tree->base.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
    const QUrl relative(text, QUrl::TolerantMode);
    const QUrl resolved = tree->base.resolved(relative);
    // When Qt cannot make a valid address of the text or of the result, the attribute comes back
    // unchanged, its white space included.
    if (!relative.isValid() || !resolved.isValid())
        return *value;
    return resolved.toString(QUrl::FullyEncoded);
}

int HtmlElement::countElementsByTagName(const QString& tag, int most) const
{
    if (isNull())
        return 0;
    const auto& nodes = tree->nodes;
    const bool any = tag == QLatin1String("*");
    int count = 0;
    // The loop stops once count exceeds most, so the result is at most most + 1; with most 2 and
    // five matches it ends after the third and returns 3.
    for (int i = index + 1; i < nodes[index].end && count <= most; ++i) {
        if (nodes[i].kind == HtmlNode::Kind::Element &&
            (any || (nodes[i].tag.size() == tag.size() &&
                     nodes[i].tag.compare(tag, Qt::CaseInsensitive) == 0)))
            ++count;
    }
    return count;
}

HtmlElementList HtmlElement::getElementsByTagName(const QString& tag) const
{
    if (isNull())
        return {};
    const auto& nodes = tree->nodes;
    const bool any = tag == QLatin1String("*");
    std::vector<HtmlElement> found;
    for (int i = index + 1; i < nodes[index].end; ++i) {
        if (nodes[i].kind == HtmlNode::Kind::Element &&
            (any || nodes[i].tag.compare(tag, Qt::CaseInsensitive) == 0))
            found.emplace_back(tree, i);
    }
    return HtmlElementList(std::move(found));
}
