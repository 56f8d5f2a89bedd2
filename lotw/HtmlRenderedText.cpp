#include "lotw/HtmlRenderedText.h"

#include "lotw/HtmlTree.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// One piece of the rendered text before white space is processed and line breaks merged.
struct Item
{
    enum class Type
    {
        Text,
        Preserved,
        Break,
        Hard
    };
    Type type;
    QString text;  // Text, Preserved and Hard
    int count = 0; // Break: the number of line breaks the block needs around it
};

bool IsOneOf(const HtmlNode& node, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const char* name) { return node.isHtml(name); });
}

// Elements that a browser's default style does not display.
bool IsHidden(const HtmlNode& node)
{
    if (node.kind != HtmlNode::Kind::Element)
        return false;
    if (IsOneOf(node,
                {"area", "base", "basefont", "datalist", "head", "link", "meta", "noembed",
                 "noframes", "noscript", "param", "rp", "script", "style", "template", "title"}))
        return true;
    if (node.space != HtmlNode::Space::Html)
        return false;
    if (const QString* hidden = node.attribute(QStringLiteral("hidden")))
        return hidden->compare(QLatin1String("until-found"), Qt::CaseInsensitive) != 0;
    if (node.tag == QLatin1String("input")) {
        const QString* type = node.attribute(QStringLiteral("type"));
        return type && type->compare(QLatin1String("hidden"), Qt::CaseInsensitive) == 0;
    }
    return node.tag == QLatin1String("dialog") && !node.attribute(QStringLiteral("open"));
}

// Line breaks a block-level element asks for before and after itself; 0 for the others.
int BlockBreaks(const HtmlNode& node)
{
    if (node.isHtml("p"))
        return 2;
    if (IsOneOf(node,
                {"address",  "article",    "aside",  "blockquote", "body",    "caption", "center",
                 "dd",       "details",    "dialog", "dir",        "div",     "dl",      "dt",
                 "fieldset", "figcaption", "figure", "footer",     "form",    "h1",      "h2",
                 "h3",       "h4",         "h5",     "h6",         "header",  "hgroup",  "hr",
                 "html",     "legend",     "li",     "listing",    "main",    "menu",    "nav",
                 "ol",       "plaintext",  "pre",    "search",     "section", "summary", "table",
                 "ul",       "xmp"}))
        return 1;
    return 0;
}

bool PreservesSpace(const HtmlNode& node)
{
    return IsOneOf(node, {"pre", "listing", "plaintext", "xmp", "textarea"});
}

bool IsCell(const HtmlNode& node)
{
    return node.isHtml("td") || node.isHtml("th");
}

bool IsTablePart(const HtmlNode& node)
{
    return IsOneOf(node, {"table", "thead", "tbody", "tfoot", "tr", "colgroup"});
}

bool IsCollapsible(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool IsBlank(const QString& text)
{
    return std::all_of(text.begin(), text.end(), IsCollapsible);
}

class Renderer
{
public:
    explicit Renderer(const HtmlTree& tree) : nodes(tree.nodes) {}

    QString Render(int index)
    {
        Collect(index);
        CollapseWhiteSpace();
        return Assemble();
    }

private:
    struct Open
    {
        int index;
        bool preserves;
    };

    void Collect(int root)
    {
        std::vector<Open> open;
        int preserving = 0; // open elements that keep white space, the root's own included
        for (int i = root; i >= 0; i = nodes[i].parent)
            preserving += PreservesSpace(nodes[i]) ? 1 : 0;
        auto closeUpTo = [&](int position) {
            while (!open.empty() && nodes[open.back().index].end <= position) {
                const Open closed = open.back();
                open.pop_back();
                preserving -= closed.preserves ? 1 : 0;
                After(closed.index);
            }
        };
        const int end = nodes[root].end;
        for (int i = root + 1; i < end; ++i) {
            closeUpTo(i);
            const HtmlNode& node = nodes[i];
            if (node.kind == HtmlNode::Kind::Text) {
                const bool ignorable =
                    node.parent >= 0 && IsTablePart(nodes[node.parent]) && IsBlank(node.text);
                if (!ignorable)
                    items.push_back(
                        {preserving > 0 ? Item::Type::Preserved : Item::Type::Text, node.text});
                continue;
            }
            if (node.kind != HtmlNode::Kind::Element || IsHidden(node)) {
                i = node.end - 1; // nothing of it is rendered
                continue;
            }
            if (node.isHtml("br")) {
                items.push_back({Item::Type::Hard, QStringLiteral("\n")});
                continue;
            }
            if (const int breaks = BlockBreaks(node))
                items.push_back({Item::Type::Break, {}, breaks});
            const bool preserves = PreservesSpace(node);
            preserving += preserves ? 1 : 0;
            open.push_back({i, preserves});
        }
        closeUpTo(end);
    }

    // What a closing element adds after its content.
    void After(int index)
    {
        const HtmlNode& node = nodes[index];
        if (const int breaks = BlockBreaks(node))
            items.push_back({Item::Type::Break, {}, breaks});
        if (IsCell(node) && node.parent >= 0 && LastCellOf(node.parent) != index)
            items.push_back({Item::Type::Hard, QStringLiteral("\t")});
        if (node.isHtml("tr")) {
            const int table = TableOf(index);
            if (table >= 0 && LastRowOf(table) != index)
                items.push_back({Item::Type::Hard, QStringLiteral("\n")});
        }
    }

    int LastCellOf(int row)
    {
        const auto found = lastCell.find(row);
        if (found != lastCell.end())
            return found->second;
        int last = -1;
        for (int i = row + 1; i < nodes[row].end; i = nodes[i].end) {
            if (IsCell(nodes[i]))
                last = i;
        }
        lastCell.emplace(row, last);
        return last;
    }

    int TableOf(int row) const
    {
        int parent = nodes[row].parent;
        if (parent >= 0 && IsOneOf(nodes[parent], {"thead", "tbody", "tfoot"}))
            parent = nodes[parent].parent;
        return parent >= 0 && nodes[parent].isHtml("table") ? parent : -1;
    }

    int LastRowOf(int table)
    {
        const auto found = lastRow.find(table);
        if (found != lastRow.end())
            return found->second;
        int last = -1;
        for (int i = table + 1; i < nodes[table].end; i = nodes[i].end) {
            if (nodes[i].isHtml("tr"))
                last = i;
            else if (IsOneOf(nodes[i], {"thead", "tbody", "tfoot"})) {
                for (int j = i + 1; j < nodes[i].end; j = nodes[j].end) {
                    if (nodes[j].isHtml("tr"))
                        last = j;
                }
            }
        }
        lastRow.emplace(table, last);
        return last;
    }

    // Runs of white space become one space; a space at the start or end of a line, or after
    // another space, goes.
    void CollapseWhiteSpace()
    {
        bool lineStart = true;
        bool afterSpace = false;
        Item* lastText = nullptr;
        auto endLine = [&] {
            if (lastText && lastText->text.endsWith(u' '))
                lastText->text.chop(1);
            lineStart = true;
            afterSpace = false;
            lastText = nullptr;
        };
        for (Item& item : items) {
            switch (item.type) {
            case Item::Type::Text: {
                QString collapsed;
                collapsed.reserve(item.text.size());
                for (const QChar c : item.text) {
                    if (!IsCollapsible(c))
                        collapsed += c;
                    else if (!collapsed.endsWith(u' '))
                        collapsed += u' ';
                }
                if (collapsed.startsWith(u' ') && (lineStart || afterSpace))
                    collapsed.remove(0, 1);
                item.text = collapsed;
                if (!collapsed.isEmpty()) {
                    lineStart = false;
                    afterSpace = collapsed.endsWith(u' ');
                    lastText = &item;
                }
                break;
            }
            case Item::Type::Preserved:
                if (!item.text.isEmpty()) {
                    lineStart = false;
                    afterSpace = false;
                    lastText = nullptr;
                }
                break;
            case Item::Type::Break:
            case Item::Type::Hard:
                endLine();
                break;
            }
        }
        endLine();
    }

    // Merges neighbouring line-break requests into the largest and drops them at either end,
    // and with them the tabs and line breaks before the first text and after the last.
    QString Assemble() const
    {
        auto isText = [](const Item& item) {
            return (item.type == Item::Type::Text || item.type == Item::Type::Preserved) &&
                   !item.text.isEmpty();
        };
        const auto first = std::find_if(items.begin(), items.end(), isText);
        const auto last = std::find_if(items.rbegin(), items.rend(), isText).base();
        QString out;
        int pendingBreaks = 0;
        for (auto item = first; item < last; ++item) {
            if (item->type == Item::Type::Break) {
                pendingBreaks = std::max(pendingBreaks, item->count);
                continue;
            }
            if (item->text.isEmpty())
                continue;
            out += QString(pendingBreaks, u'\n');
            pendingBreaks = 0;
            out += item->text;
        }
        return out;
    }

    const std::vector<HtmlNode>& nodes;
    std::vector<Item> items;
    std::unordered_map<int, int> lastCell;
    std::unordered_map<int, int> lastRow;
};

// The text of all text nodes below index, for an element that is not rendered.
QString TextContent(const HtmlTree& tree, int index)
{
    QString out;
    for (int i = index + 1; i < tree.nodes[index].end; ++i) {
        if (tree.nodes[i].kind == HtmlNode::Kind::Text)
            out += tree.nodes[i].text;
    }
    return out;
}

} // namespace

QString RenderedText(const HtmlTree& tree, int index)
{
    for (int i = index; i >= 0; i = tree.nodes[i].parent) {
        if (IsHidden(tree.nodes[i]))
            return TextContent(tree, index);
    }
    return Renderer(tree).Render(index);
}
