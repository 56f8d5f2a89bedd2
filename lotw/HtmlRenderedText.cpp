/*
 * Produces an element's rendered text in two passes over its flat node range. Renderer::Collect
 * walks the descendants once and turns text nodes, <br>, block boundaries, and cell and row ends
 * into a list of Items. CollapseWhiteSpace then rewrites the Text items in place, and Assemble
 * joins them, turning each run of Break items into the largest number of line feeds requested. A
 * stack of open elements stands in for recursion; closeUpTo emits an element's closing items once
 * the walk passes its end. RenderedText first checks the element and its ancestors for Hidden, and
 * a hidden element yields its raw text content instead.
 */
#include "lotw/HtmlRenderedText.h"

#include "lotw/HtmlNodeTraits.h"
#include "lotw/HtmlTree.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// One piece of the rendered text before white space is processed and line breaks merged.
struct Item
{
    // Text is collapsed later; Preserved comes from inside a space-keeping element and stays as it
    // is; Break asks for line breaks to be merged with its neighbours; Hard is a tab or line feed
    // written as it is.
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

using namespace HtmlNodeTraits;

bool HasTrait(const HtmlNode& node, Trait trait)
{
    return (node.traits & trait) != 0;
}

// Elements that a browser's default style does not display.
bool IsHidden(const HtmlNode& node)
{
    return HasTrait(node, Hidden);
}

// Line breaks a block-level element asks for before and after itself; 0 for the others.
int BlockBreaks(const HtmlNode& node)
{
    return HasTrait(node, Paragraph) ? 2 : HasTrait(node, Block) ? 1 : 0;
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
    // The Renderer keeps a reference to the tree's nodes, and its items and caches accumulate, so
    // RenderedText builds a new one for each text.
    Renderer(const HtmlTree& tree, qsizetype mostVisible)
        : nodes(tree.nodes), mostVisible(mostVisible)
    {
    }

    QString Render(int index)
    {
        // Collect fails once the visible limit is passed; the half-built items are then dropped
        // and a null text is returned.
        if (!Collect(index))
            return {};
        CollapseWhiteSpace();
        return Assemble();
    }

private:
    // An element whose closing items are still due, and whether it added to the preserving count,
    // so that closing it undoes exactly that.
    struct Open
    {
        int index;
        bool preserves;
    };

    // False when the text holds more visible characters than allowed.
    bool Collect(int root)
    {
        std::vector<Open> open;
        int preserving = 0; // open elements that keep white space, the root's own included
        // The root may sit inside a <pre>, so its ancestors that keep space are counted too: a <b>
        // inside a <pre> starts at 1 and its text stays Preserved.
        for (int i = root; i >= 0; i = nodes[i].parent)
            preserving += HasTrait(nodes[i], KeepsSpace) ? 1 : 0;
        auto closeUpTo = [&](int position) {
            // Elements ending at or before position have all their descendants behind the walk.
            // They are closed innermost first, so a cell's tab comes before its row's line feed.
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
                // Blank text directly inside table, tbody, tr and the like is indentation between
                // cells and rows; it is neither rendered nor counted.
                const bool ignorable = node.parent >= 0 &&
                                       HasTrait(nodes[node.parent], TablePart) &&
                                       IsBlank(node.text);
                if (!ignorable)
                    items.push_back(
                        {preserving > 0 ? Item::Type::Preserved : Item::Type::Text, node.text});
                // Only characters other than white space count, and a whole node at a time: a text
                // node "a b c d" counts 4 and fails a limit of 3.
                if (mostVisible >= 0 && !ignorable) {
                    visible += std::count_if(node.text.begin(), node.text.end(),
                                             [](QChar c) { return !IsCollapsible(c); });
                    if (visible > mostVisible)
                        return false;
                }
                continue;
            }
            if (node.kind != HtmlNode::Kind::Element || IsHidden(node)) {
                // Comments and hidden elements are skipped with all their descendants by jumping
                // to the node before their end, where the loop's ++i lands on end; they are never
                // pushed, so they add no closing items either.
                i = node.end - 1; // nothing of it is rendered
                continue;
            }
            // A <br> adds a Hard line feed and is not pushed on the stack, so it gets no closing
            // items.
            if (HasTrait(node, LineBreak)) {
                items.push_back({Item::Type::Hard, QStringLiteral("\n")});
                continue;
            }
            // Block elements ask for breaks here, before their content, and again in After;
            // Assemble merges the neighbouring requests.
            if (const int breaks = BlockBreaks(node))
                items.push_back({Item::Type::Break, {}, breaks});
            const bool preserves = HasTrait(node, KeepsSpace);
            preserving += preserves ? 1 : 0;
            open.push_back({i, preserves});
        }
        // Closes whatever is still open at the end of the range; the root itself was never pushed,
        // so its own block breaks are not added.
        closeUpTo(end);
        return true;
    }

    // What a closing element adds after its content.
    void After(int index)
    {
        const HtmlNode& node = nodes[index];
        if (const int breaks = BlockBreaks(node))
            items.push_back({Item::Type::Break, {}, breaks});
        // Cells are separated, not terminated: the last cell of a row gets no tab, so a row of
        // three cells gives a\tb\tc.
        if (HasTrait(node, Cell) && node.parent >= 0 && LastCellOf(node.parent) != index)
            items.push_back({Item::Type::Hard, QStringLiteral("\t")});
        if (HasTrait(node, Row)) {
            // A row belongs to a table directly or through thead, tbody or tfoot; a row anywhere
            // else gets no line feed.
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
        // Only the row's children are visited, by jumping from each child to its end, and the
        // answer is cached, so a row of n cells is scanned once rather than n times.
        for (int i = row + 1; i < nodes[row].end; i = nodes[i].end) {
            if (HasTrait(nodes[i], Cell))
                last = i;
        }
        lastCell.emplace(row, last);
        return last;
    }

    int TableOf(int row) const
    {
        int parent = nodes[row].parent;
        if (parent >= 0 && HasTrait(nodes[parent], RowGroup))
            parent = nodes[parent].parent;
        return parent >= 0 && HasTrait(nodes[parent], Table) ? parent : -1;
    }

    int LastRowOf(int table)
    {
        const auto found = lastRow.find(table);
        if (found != lastRow.end())
            return found->second;
        int last = -1;
        // The table's children are visited, and those of its row groups one level down; the last
        // row in document order wins, and the answer is cached per table.
        for (int i = table + 1; i < nodes[table].end; i = nodes[i].end) {
            if (HasTrait(nodes[i], Row))
                last = i;
            else if (HasTrait(nodes[i], RowGroup)) {
                for (int j = i + 1; j < nodes[i].end; j = nodes[j].end) {
                    if (HasTrait(nodes[j], Row))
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
        // lineStart and afterSpace decide whether the next Text item loses a leading space;
        // lastText is the item whose trailing space goes when the line ends.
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
                // Each run of the five collapsible characters becomes one space, so "a \n\t b"
                // becomes "a b".
                for (const QChar c : item.text) {
                    if (!IsCollapsible(c))
                        collapsed += c;
                    else if (!collapsed.endsWith(u' '))
                        collapsed += u' ';
                }
                // A leading space goes at the start of a line or after a text that ended in a
                // space: "a " followed by " b" gives "a b".
                if (collapsed.startsWith(u' ') && (lineStart || afterSpace))
                    collapsed.remove(0, 1);
                item.text = collapsed;
                // An item that collapsed to nothing leaves the line state as it was.
                if (!collapsed.isEmpty()) {
                    lineStart = false;
                    afterSpace = collapsed.endsWith(u' ');
                    lastText = &item;
                }
                break;
            }
            case Item::Type::Preserved:
                // Preserved text is kept as it is; clearing lastText means a trailing space of the
                // text before it is no longer removed at the line end.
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
        // The last line end also removes a trailing space of the last text.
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
        // Break and Hard items before the first and after the last non-empty text are left out, so
        // the result starts and ends with a text item.
        const auto first = std::find_if(items.begin(), items.end(), isText);
        const auto last = std::find_if(items.rbegin(), items.rend(), isText).base();
        QString out;
        int pendingBreaks = 0;
        for (auto item = first; item < last; ++item) {
            if (item->type == Item::Type::Break) {
                // Neighbouring breaks merge into the largest: a </p> asking for 2 followed by a
                // <div> asking for 1 writes "\n\n" once.
                pendingBreaks = std::max(pendingBreaks, item->count);
                continue;
            }
            // Items emptied by collapsing are skipped and do not flush the pending breaks.
            if (item->text.isEmpty())
                continue;
            // Pending breaks are written only when more text follows, which is why no breaks trail
            // the result.
            out += QString(pendingBreaks, u'\n');
            pendingBreaks = 0;
            out += item->text;
        }
        return out;
    }

    const std::vector<HtmlNode>& nodes;
    const qsizetype mostVisible;
    qsizetype visible = 0;
    std::vector<Item> items;
    // Per-row and per-table caches of LastCellOf and LastRowOf, keyed by node index; -1 when there
    // is none.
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

QString RenderedText(const HtmlTree& tree, int index, qsizetype mostVisible)
{
    // When the element or any of its ancestors is hidden, its raw text content is returned, not
    // collapsed, under the same limit of visible characters.
    for (int i = index; i >= 0; i = tree.nodes[i].parent) {
        if (!IsHidden(tree.nodes[i]))
            continue;
        QString text = TextContent(tree, index);
        const qsizetype shown =
            std::count_if(text.begin(), text.end(), [](QChar c) { return !IsCollapsible(c); });
        // Unlike the Renderer, this path reads the whole text before it checks the limit.
        return mostVisible >= 0 && shown > mostVisible ? QString() : text;
    }
    return Renderer(tree, mostVisible).Render(index);
}
