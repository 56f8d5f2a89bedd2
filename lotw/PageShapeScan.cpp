#include "lotw/PageShapeScan.h"

#include "lotw/PageTags.h"
#include "lotw/PageTokenizer.h"

#include <gumbo.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

namespace {

using Tag = PageTags::Tag;
using PageTags::Has;

// html, head and body, which the parser adds around any page, and the document above them.
constexpr int ImpliedOuterDepth = 3;
// html, head and body.
constexpr std::size_t ImpliedOuterNodes = 3;
// Rounds of the parser's adoption agency for one end tag.
constexpr int MostKeptByAdoption = 8;
// Formatting elements between a misnested one and the block that adopts its content that the
// parser makes anew in each round (the nearest to the block; the others it leaves as they are).
constexpr int MostClonedByAdoption = 3;

// The tree builder's stack of open elements as the parser will hold it, or larger.
class Scanner
{
public:
    Scanner(const char* data, std::size_t size) : tokens(data, size) {}

    PageShapeScan::Shape Run()
    {
        while (failure.isEmpty()) {
            const PageTokenizer::Token token = tokens.Next();
            switch (token.kind) {
            case PageTokenizer::Kind::End:
                return {deepest, nodes, failure};
            case PageTokenizer::Kind::Text: {
                // White space the parser keeps where it is (in the head, after it, in a
                // column group) before text it puts elsewhere: two nodes.
                const std::size_t texts = token.spaceFirst && SplitsLeadingSpace() ? 2 : 1;
                if (SelectPosition() < 0 && (!token.blank || !InTableText()))
                    Reconstruct();
                AddNodes(texts, 0);
                bodyStarted = bodyStarted || (!token.blank && !Has(TopTag(), PageTags::InHead));
                break;
            }
            case PageTokenizer::Kind::Other:
                AddNodes(1, 0);
                break;
            case PageTokenizer::Kind::StartTag: {
                const Tag tag = PageTags::Find(token.name);
                if (!SelectStart(tag))
                    StartTag(tag, token.name);
                break;
            }
            case PageTokenizer::Kind::EndTag: {
                const Tag tag = PageTags::Find(token.name);
                if (!SelectEnd(tag))
                    EndTag(tag, token.name);
                break;
            }
            }
        }
        return {deepest, nodes, failure};
    }

private:
    struct Open
    {
        Tag tag;
        int weight;  // elements the parser has for it (a cell's row and body, say)
        int markers; // formatting scopes open below and at it
        int id;      // the parser's own tag, by which it matches end tags
        bool listed; // on the parser's list of formatting elements, which it opens again
        int place;   // where the parser's list has it (or would): in the order opened
    };
    struct Closed // a formatting element the parser opens again at the next content
    {
        Tag tag;
        int markers;
        int id;
        int place;
    };

    // A leaf (text, void element) at extra levels below the current node counts too.
    void AddNodes(std::size_t count, int extraDepth)
    {
        nodes += count;
        deepest = std::max(deepest, depth + extraDepth + ImpliedOuterDepth);
        if (nodes > std::size_t(PageShapeScan::MostNodes))
            failure = PageShapeScan::CheckBuilt(0, nodes);
        else if (depth + extraDepth + ImpliedOuterDepth > PageShapeScan::MostDepth)
            failure = PageShapeScan::CheckBuilt(depth + extraDepth + ImpliedOuterDepth, 0);
    }

    int Markers() const { return open.empty() ? 0 : open.back().markers; }

    static int ParserTag(std::string_view name)
    {
        return int(gumbo_tagn_enum(name.data(), unsigned(name.size())));
    }

    void Push(Tag tag, int weight, int id, int place = -1)
    {
        open.push_back({tag, weight, Markers() + (Has(tag, PageTags::Marker) ? 1 : 0), id,
                        Has(tag, PageTags::Formatting), place < 0 ? nextPlace++ : place});
        depth += weight;
        AddNodes(std::size_t(weight), 0);
    }

    // Pops down to and including position; the formatting elements popped but the one whose
    // end tag this is stay on the parser's list and are opened again.
    void PopThrough(std::size_t position, Tag own = Tag::None) { Pop(position, own, false); }

    // Closes a cell, a caption or an applet, marquee or object: pops down to and including
    // position, and the parser forgets the formatting elements opened in the last scope it
    // began on its list (what was opened inside the scope closed, unless a scope that was
    // popped without this is still on the list; then what stays is opened again too).
    void CloseScope(std::size_t position) { Pop(position, Tag::None, true); }

    void Pop(std::size_t position, Tag own, bool clears)
    {
        const std::size_t first = closed.size();
        std::vector<int> scopes; // the places of the formatting scopes popped, innermost first
        while (open.size() > position) {
            const Open top = open.back();
            open.pop_back();
            depth -= top.weight;
            if (Has(top.tag, PageTags::Marker))
                scopes.push_back(top.place);
            if (top.listed && !(top.tag == own && open.size() == position))
                closed.push_back({top.tag, top.markers, top.id, top.place});
        }
        std::reverse(closed.begin() + long(first), closed.end()); // in the order they opened
        std::size_t kept = 0; // the scopes that stay on the list
        if (clears) {
            // The list is cleared back to its last scope: the innermost popped, or one
            // popped before.
            int last = scopes.empty() ? -1 : scopes.front();
            kept = scopes.empty() ? 0 : 1;
            if (LastScopePopped() > last) {
                last = LastScopePopped();
                scopesPopped.erase(std::prev(scopesPopped.end()));
                kept = 0;
            }
            // What was opened after it is forgotten (the entries at the end: one opened
            // before them stays, and so does what it would hide, which errs on the large side).
            while (last >= 0 && !closed.empty() && closed.back().place > last)
                closed.pop_back();
        }
        for (std::size_t i = kept; i < scopes.size(); ++i)
            scopesPopped.insert(scopes[i]);
    }
    int LastScopePopped() const { return scopesPopped.empty() ? -1 : *scopesPopped.rbegin(); }

    // The nearest open element that match accepts, searched down to one that stop accepts.
    template <typename Match, typename Stop> long Find(Match match, Stop stop) const
    {
        for (std::size_t i = open.size(); i-- > 0;) {
            if (match(open[i].tag))
                return long(i);
            if (stop(open[i].tag))
                return -1;
        }
        return -1;
    }
    long FindIn(Tag tag, PageTags::Property boundary) const
    {
        return Find([&](Tag t) { return t == tag; }, [&](Tag t) { return Has(t, boundary); });
    }
    // The nearest open element of the tag on the parser's list of formatting elements,
    // searched down to the last formatting scope.
    long Listed(Tag tag) const
    {
        for (std::size_t i = open.size(); i-- > 0;) {
            if (open[i].tag == tag && open[i].listed)
                return open[i].place > LastScopePopped() ? long(i) : -1;
            if (Has(open[i].tag, PageTags::Marker))
                return -1;
        }
        return -1;
    }
    bool HasTable() const { return FindIn(Tag::Table, PageTags::None) >= 0; }
    // Whether the parser reads a table's structure rather than a cell's content: the nearest
    // open element of a table is not a cell or caption.
    bool InTableContext() const
    {
        const long found =
            Find([](Tag t) { return t == Tag::Table || Has(t, PageTags::TablePart); },
                 [](Tag) { return false; });
        return found >= 0 && open[std::size_t(found)].tag != Tag::Td &&
               open[std::size_t(found)].tag != Tag::Th &&
               open[std::size_t(found)].tag != Tag::Caption;
    }
    bool SplitsLeadingSpace() const
    {
        return TopTag() == Tag::Colgroup || (open.empty() && !bodyStarted);
    }
    bool InTableText() const { return !open.empty() && Has(open.back().tag, PageTags::TableText); }

    // The formatting elements closed but not by their end tags, opened again.
    void Reconstruct()
    {
        const int markers = Markers();
        std::size_t first = closed.size();
        while (first > 0 && closed[first - 1].markers >= markers)
            --first;
        std::vector<Closed> again(closed.begin() + long(first), closed.end());
        closed.resize(first);
        // In the order the parser's list has them, which is the order they were opened, not
        // closed (more than the deepest tree allows are refused as they are opened).
        if (again.size() <= std::size_t(PageShapeScan::MostDepth))
            std::stable_sort(again.begin(), again.end(),
                             [](const Closed& a, const Closed& b) { return a.place < b.place; });
        for (const Closed& element : again) {
            if (!failure.isEmpty())
                return;
            Push(element.tag, 1, element.id, element.place);
        }
    }

    void ClosePIfOpen()
    {
        const long p = FindIn(Tag::P, PageTags::ButtonScope);
        if (p >= 0)
            PopThrough(std::size_t(p));
    }

    // The nearest open element of a table's structure, cells and captions included.
    long NearestTablePart() const
    {
        return Find([](Tag t) { return t == Tag::Table || Has(t, PageTags::TablePart); },
                    [](Tag) { return false; });
    }
    Tag TopTag() const { return open.empty() ? Tag::None : open.back().tag; }

    // A start tag of a table's structure: it closes an open caption or cell, what was put in
    // front of the table and the row or row group it ends, and the parser adds the row and
    // row group a cell or row needs. Outside a table it is ignored.
    void TableStart(Tag tag, int id)
    {
        if (!HasTable())
            return;
        long part = NearestTablePart();
        const Tag context = open[std::size_t(part)].tag;
        if (context == Tag::Caption || context == Tag::Td || context == Tag::Th) {
            CloseScope(std::size_t(part));
            part = NearestTablePart();
        }
        if (part < 0)
            return;
        PopThrough(std::size_t(part) + 1); // what stands in front of the table
        if (TopTag() == Tag::Colgroup && tag != Tag::Col)
            PopThrough(open.size() - 1);
        const bool cell = tag == Tag::Td || tag == Tag::Th;
        if (!cell && TopTag() == Tag::Tr)
            PopThrough(open.size() - 1);
        const bool inGroup = Has(TopTag(), PageTags::RowGroup);
        if (!cell && tag != Tag::Tr && inGroup)
            PopThrough(open.size() - 1);
        if (tag == Tag::Col) {
            AddNodes(2, TopTag() == Tag::Colgroup ? 0 : 1); // in a column group of its own
            return;
        }
        // The row group and row it needs, which end tags close as any other.
        if ((cell || tag == Tag::Tr) && !inGroup && TopTag() != Tag::Tr)
            Push(Tag::Tbody, 1, ParserTag("tbody"));
        if (cell && TopTag() != Tag::Tr)
            Push(Tag::Tr, 1, ParserTag("tr"));
        Push(tag, 1, id);
    }

    // Where the select element is whose content the parser reads, or -1: only options,
    // option groups and scripts are opened in one.
    long SelectPosition() const
    {
        return Find(
            [](Tag t) { return t == Tag::Select; },
            [](Tag t) { return t != Tag::Option && t != Tag::Optgroup && t != Tag::Script; });
    }
    bool SelectInTable(long select) const
    {
        const long table = FindIn(Tag::Table, PageTags::None);
        return table >= 0 && table < select;
    }
    // The tags of a table that close a select inside one (a column or its group does not).
    static bool ClosesSelectInTable(Tag tag)
    {
        return tag == Tag::Table ||
               (Has(tag, PageTags::TablePart) && tag != Tag::Col && tag != Tag::Colgroup);
    }
    void PopTop(Tag tag)
    {
        if (TopTag() == tag)
            PopThrough(open.size() - 1);
    }

    // A start tag inside a select element: options and groups are opened, most others are
    // dropped; false when the tag is to be read as outside it (after closing the select).
    bool SelectStart(Tag tag)
    {
        const long select = SelectPosition();
        if (select < 0 || tag == Tag::Script)
            return false;
        if (tag == Tag::Option || tag == Tag::Optgroup) {
            PopTop(Tag::Option);
            if (tag == Tag::Optgroup)
                PopTop(Tag::Optgroup);
            Push(tag, 1, ParserTag(tag == Tag::Option ? "option" : "optgroup"));
            return true;
        }
        const bool leaves =
            tag == Tag::Input || tag == Tag::Keygen || tag == Tag::Textarea ||
            (SelectInTable(select) && ClosesSelectInTable(tag));
        if (tag == Tag::Select || leaves)
            PopThrough(std::size_t(select));
        return !leaves;
    }

    // An end tag inside a select element, likewise.
    bool SelectEnd(Tag tag)
    {
        const long select = SelectPosition();
        if (select < 0 || (tag == Tag::Script && TopTag() == Tag::Script))
            return false;
        if (tag == Tag::Optgroup) {
            if (TopTag() == Tag::Option && open.size() >= 2 &&
                open[open.size() - 2].tag == Tag::Optgroup)
                PopThrough(open.size() - 1);
            PopTop(Tag::Optgroup);
        } else if (tag == Tag::Option) {
            PopTop(Tag::Option);
        } else if (tag == Tag::Select) {
            PopThrough(std::size_t(select));
        } else if (SelectInTable(select) && ClosesSelectInTable(tag) &&
                   FindIn(tag, PageTags::TableScope) >= 0) {
            PopThrough(std::size_t(select));
            return false;
        }
        return true;
    }

    void StartTag(Tag tag, std::string_view name)
    {
        if (Has(tag, PageTags::Refused)) {
            failure = QStringLiteral("the page holds a <%1> element, which a page of LoTW does not")
                          .arg(QString::fromLatin1(name.data(), qsizetype(name.size())));
            return;
        }
        bodyStarted = bodyStarted || tag == Tag::Body || !Has(tag, PageTags::InHead);
        if (Has(tag, PageTags::Outer))
            return; // html, head and body are there already
        if (Has(tag, PageTags::TablePart)) {
            TableStart(tag, ParserTag(name));
            return;
        }
        if (tag == Tag::Table && InTableContext()) {
            // A table started in a table, not in a cell, closes the one open.
            PopThrough(std::size_t(FindIn(Tag::Table, PageTags::None)));
        }
        if ((tag == Tag::Form || tag == Tag::Isindex) && formOpen)
            return; // a form inside a form is dropped
        if (tag == Tag::Form && InTableContext()) {
            // Among a table's parts a form stays empty and closes nothing.
            formOpen = true;
            AddNodes(1, 1);
            return;
        }
        if (tag == Tag::Li || tag == Tag::Dd || tag == Tag::Dt) {
            const bool item = tag == Tag::Li;
            const long found =
                Find([&](Tag t) { return item ? t == Tag::Li : t == Tag::Dd || t == Tag::Dt; },
                     [](Tag t) {
                         return Has(t, PageTags::Special) && t != Tag::Address && t != Tag::Div &&
                                t != Tag::P;
                     });
            if (found >= 0)
                PopThrough(std::size_t(found));
        }
        if (Has(tag, PageTags::ClosesParagraph))
            ClosePIfOpen();
        if (Has(tag, PageTags::Heading) && !open.empty() &&
            Has(open.back().tag, PageTags::Heading)) {
            PopThrough(open.size() - 1);
        } else if ((tag == Tag::Option || tag == Tag::Optgroup) && !open.empty() &&
                   open.back().tag == Tag::Option) {
            PopThrough(open.size() - 1);
        } else if (tag == Tag::Button) {
            const long found = FindIn(tag, PageTags::Scope);
            if (found >= 0)
                PopThrough(std::size_t(found));
        } else if (tag == Tag::Nobr) {
            Reconstruct();
            if (FindIn(tag, PageTags::Scope) >= 0)
                AdoptionAgency(tag);
        } else if (tag == Tag::A) {
            if (Listed(Tag::A) >= 0)
                AdoptionAgency(Tag::A);
            const long still = Listed(Tag::A);
            if (still >= 0)
                Unstack(std::size_t(still));
        }
        if (!Has(tag, PageTags::NoReconstruct))
            Reconstruct();
        if (!failure.isEmpty())
            return;
        if (Has(tag, PageTags::Void)) {
            // An isindex becomes a form holding a label, a text and a field, between rules.
            AddNodes(tag == Tag::Isindex ? 6 : 1, tag == Tag::Isindex ? 2 : 0);
            return;
        }
        if (tag == Tag::Form || tag == Tag::Isindex)
            formOpen = tag == Tag::Form;
        Push(tag, 1, ParserTag(name));
        if (tag == Tag::Plaintext)
            tokens.ReadContentAs(PageTokenizer::Content::PlainText, name);
        else if (tag == Tag::Script)
            tokens.ReadContentAs(PageTokenizer::Content::Script, name);
        else if (Has(tag, PageTags::RawText))
            tokens.ReadContentAs(PageTokenizer::Content::RawText, name);
    }

    // The elements the parser ends without their end tags when it closes others.
    static bool EndsImplied(Tag tag)
    {
        return tag == Tag::P || tag == Tag::Li || tag == Tag::Dd || tag == Tag::Dt ||
               tag == Tag::Option || tag == Tag::Optgroup || tag == Tag::Rb || tag == Tag::Rp ||
               tag == Tag::Rt || tag == Tag::Rtc;
    }

    void Remove(std::size_t position)
    {
        depth -= open[position].weight;
        open.erase(open.begin() + long(position));
    }
    // Takes an element off the stack that stays in the tree around what is open above it,
    // which stays as deep as it was.
    void Unstack(std::size_t position)
    {
        if (position + 1 < open.size())
            open[position + 1].weight += open[position].weight;
        else
            depth -= open[position].weight;
        open.erase(open.begin() + long(position));
    }

    // A misnested formatting element's end tag (the parser's adoption agency): the element
    // moves above the nearest block opened inside it, or is closed with what it holds.
    void AdoptionAgency(Tag tag)
    {
        if (TopTag() == tag && !open.back().listed) {
            PopThrough(open.size() - 1); // the current element, which the list lost
            return;
        }
        for (int round = 0; round < MostKeptByAdoption; ++round) {
            const int markers = Markers();
            const auto pending = std::find_if(closed.rbegin(), closed.rend(), [&](const Closed& c) {
                return c.tag == tag && c.markers == markers && c.place > LastScopePopped();
            });
            const long element = Listed(tag);
            if (pending != closed.rend() && (element < 0 || open[element].markers == markers)) {
                closed.erase(std::next(pending).base());
                return; // not open: dropped from the list
            }
            if (element < 0 || FindIn(tag, PageTags::Scope) < 0)
                return;
            long block = -1;
            for (std::size_t i = std::size_t(element) + 1; i < open.size() && block < 0; ++i) {
                if (Has(open[i].tag, PageTags::Special))
                    block = long(i);
            }
            if (block < 0) {
                PopThrough(std::size_t(element), tag);
                return;
            }
            // The elements between that are not formatting ones leave the stack; the
            // formatting ones nearest to the block are made anew (new nodes, moved with the
            // block), those further down stay where they are in the tree, below what left
            // the stack, and the formatting element is opened again inside the block.
            const Open moved = open[std::size_t(element)];
            const long madeAnewFrom = block - MostClonedByAdoption;
            const long blockWas = block;
            int cloned = 0;
            int below = 0; // what left the stack below the next element kept in place
            for (long k = element, i = element; k < blockWas; ++k) {
                Open& here = open[std::size_t(i)];
                if (k == element || !here.listed) {
                    below += here.weight;
                    Remove(std::size_t(i));
                    --block;
                    continue;
                }
                if (k < madeAnewFrom) { // and no longer on the parser's list
                    here.weight += below;
                    depth += below;
                    here.listed = false;
                }
                below = 0;
                if (cloned < MostClonedByAdoption)
                    ++cloned;
                ++i;
            }
            open.insert(open.begin() + block + 1,
                        {moved.tag, 1, open[std::size_t(block)].markers, moved.id, true,
                         moved.place});
            depth += 1;
            AddNodes(std::size_t(1 + cloned), 0);
        }
    }

    void EndTag(Tag tag, std::string_view name)
    {
        if (Has(tag, PageTags::Outer))
            return; // html, head and body are never closed
        if (Has(tag, PageTags::Formatting)) {
            AdoptionAgency(tag);
            return;
        }
        long found = -1;
        bool closesScope = false; // a cell or caption closed, or the element's own scope
        if (tag == Tag::P) {
            found = FindIn(Tag::P, PageTags::ButtonScope);
            if (found < 0)
                AddNodes(1, 0); // an empty paragraph
        } else if (tag == Tag::Br) {
            Reconstruct();
            AddNodes(1, 0);
        } else if (tag == Tag::Li) {
            found = FindIn(tag, PageTags::ListScope);
        } else if (Has(tag, PageTags::Heading)) {
            found = Find([](Tag t) { return Has(t, PageTags::Heading); },
                         [](Tag t) { return Has(t, PageTags::Scope); });
        } else if (tag == Tag::Form) {
            const long form = formOpen ? FindIn(Tag::Form, PageTags::Scope) : -1;
            formOpen = false;
            if (form >= 0) {
                // The paragraphs, items and options open in it end; then the form alone
                // leaves the stack, not what is open inside it.
                while (open.size() > std::size_t(form) + 1 && EndsImplied(TopTag()))
                    PopThrough(open.size() - 1);
                Unstack(std::size_t(form));
            }
        } else if (Has(tag, PageTags::TablePart) || tag == Tag::Table) {
            found = FindIn(tag, tag == Tag::Table ? PageTags::None : PageTags::TableScope);
            for (std::size_t i = std::size_t(std::max(found, 0L)); found >= 0 && i < open.size();
                 ++i) {
                const Tag t = open[i].tag;
                closesScope = closesScope || t == Tag::Td || t == Tag::Th || t == Tag::Caption;
            }
        } else if (Has(tag, PageTags::ScopedEnd)) {
            found = FindIn(tag, PageTags::Scope);
        } else if (Has(tag, PageTags::Marker)) {
            found = FindIn(tag, PageTags::TableScope); // applet, marquee, object
            closesScope = true;
        } else {
            // Any other end tag closes its element unless a special element is open above it.
            // The parser tells elements apart by its own tags: all it does not know are alike.
            const int id = ParserTag(name);
            for (std::size_t i = open.size(); i-- > 0 && found < 0;) {
                if (open[i].id == id)
                    found = long(i);
                else if (Has(open[i].tag, PageTags::Special))
                    break;
            }
        }
        if (found >= 0 && closesScope)
            CloseScope(std::size_t(found));
        else if (found >= 0)
            PopThrough(std::size_t(found));
    }

    PageTokenizer tokens;
    std::vector<Open> open;
    std::vector<Closed> closed;
    bool formOpen = false;
    bool bodyStarted = false; // an element or text the parser puts in the body came
    // The places of formatting scopes popped but still on the parser's list, where its
    // searches for a formatting element stop.
    std::multiset<int> scopesPopped;
    int nextPlace = 0;
    int depth = 0;
    int deepest = ImpliedOuterDepth;
    std::size_t nodes = ImpliedOuterNodes;
    QString failure;
};

} // namespace

PageShapeScan::Shape PageShapeScan::Measure(const char* utf8, std::size_t size)
{
    return Scanner(utf8, size).Run();
}

QString PageShapeScan::CheckBuilt(int depth, std::size_t nodes)
{
    if (depth > MostDepth)
        return QStringLiteral("the page is nested more than %1 levels deep").arg(MostDepth);
    if (nodes > std::size_t(MostNodes))
        return QStringLiteral("the page has more than %1 elements and texts").arg(MostNodes);
    return {};
}
