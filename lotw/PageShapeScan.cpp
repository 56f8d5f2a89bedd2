#include "lotw/PageShapeScan.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// html, head and body, which the parser adds around any page.
constexpr int ImpliedOuterDepth = 3;

bool OneOf(const QByteArray& name, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

bool IsVoid(const QByteArray& name)
{
    return OneOf(name, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame",
                        "hr", "img", "input", "keygen", "link", "meta", "param", "source",
                        "track", "wbr"});
}

bool IsRawText(const QByteArray& name)
{
    return OneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed",
                        "noframes"});
}

bool IsFormatting(const QByteArray& name)
{
    return OneOf(name, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small",
                        "strike", "strong", "tt", "u"});
}

// Where a search of the open elements for an end tag's element stops.
bool IsScopeBoundary(const QByteArray& name)
{
    return OneOf(name, {"applet", "caption", "html", "table", "td", "th", "marquee", "object",
                        "template", "svg", "math"});
}

// The special elements past which a new list item does not close an open one.
bool IsSpecial(const QByteArray& name)
{
    return IsScopeBoundary(name) || IsVoid(name) || IsRawText(name) ||
           OneOf(name, {"article", "aside", "blockquote", "body", "button", "center", "colgroup",
                        "dd", "details", "dir", "dl", "dt", "fieldset", "figcaption", "figure",
                        "footer", "form", "frameset", "h1", "h2", "h3", "h4", "h5", "h6", "head",
                        "header", "hgroup", "li", "listing", "main", "menu", "nav", "noscript",
                        "ol", "plaintext", "pre", "section", "select", "summary", "tbody",
                        "tfoot", "thead", "tr", "ul"});
}

// Start tags that close an open <p>.
bool ClosesParagraph(const QByteArray& name)
{
    return OneOf(name, {"address", "article", "aside", "blockquote", "center", "details",
                        "dialog", "dir", "div", "dl", "dd", "dt", "fieldset", "figcaption",
                        "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header",
                        "hgroup", "hr", "li", "listing", "main", "menu", "nav", "ol", "p",
                        "plaintext", "pre", "section", "summary", "table", "ul", "xmp"});
}

class Scanner
{
public:
    Scanner(const char* data, std::size_t size) : data(data), size(size) {}

    QString Run()
    {
        while (at < size && failure.isEmpty()) {
            const char* next = static_cast<const char*>(std::memchr(data + at, '<', size - at));
            const std::size_t tag = next ? std::size_t(next - data) : size;
            if (tag > at)
                Text();
            at = tag;
            if (at < size)
                Markup();
        }
        return failure;
    }

private:
    struct Open
    {
        QByteArray name;
        int weight; // elements the parser adds with it (a row's body, a cell's row)
    };

    char At(std::size_t i) const { return i < size ? data[i] : '\0'; }
    static bool IsLetter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

    void AddNodes(std::size_t count)
    {
        nodes += count;
        if (nodes > std::size_t(PageShapeScan::MostNodes))
            failure = PageShapeScan::CheckBuilt(0, nodes);
    }

    void Push(const QByteArray& name)
    {
        const int weight = OneOf(name, {"tr", "td", "th"}) ? 2 : 1;
        open.push_back({name, weight});
        depth += weight;
        if (depth + ImpliedOuterDepth > PageShapeScan::MostDepth)
            failure = PageShapeScan::CheckBuilt(depth + ImpliedOuterDepth, 0);
    }

    // Pops down to and including position; formatting elements other than the one closed
    // are opened again by the next content.
    void PopThrough(std::size_t position, bool ownEndTag)
    {
        while (open.size() > position) {
            const Open top = open.back();
            open.pop_back();
            depth -= top.weight;
            if (IsFormatting(top.name) && !(ownEndTag && open.size() == position))
                reopen.push_back(top.name);
        }
    }

    // The position of the nearest open element named so, searched down to a boundary.
    long Find(std::initializer_list<const char*> names, bool (*boundary)(const QByteArray&)) const
    {
        for (std::size_t i = open.size(); i-- > 0;) {
            if (OneOf(open[i].name, names))
                return long(i);
            if (boundary(open[i].name))
                return -1;
        }
        return -1;
    }

    void Reopen()
    {
        if (reopen.empty())
            return;
        const std::vector<QByteArray> names = std::move(reopen);
        reopen.clear();
        for (auto it = names.rbegin(); it != names.rend() && failure.isEmpty(); ++it) {
            // An element of that name still open is not opened again.
            if (std::any_of(open.begin(), open.end(), [&](const Open& o) { return o.name == *it; }))
                continue;
            AddNodes(1);
            Push(*it);
        }
    }

    void Text()
    {
        Reopen();
        AddNodes(1);
    }

    QByteArray Name(std::size_t& i) const
    {
        QByteArray name;
        for (; i < size && !std::strchr(" \t\n\f\r/>", data[i]); ++i)
            name += IsLetter(data[i]) ? char(data[i] | 0x20) : data[i];
        return name;
    }

    // Past the end of a tag, over quoted attribute values; returns whether it ended with "/>".
    bool SkipTag(std::size_t& i) const
    {
        bool selfClosing = false;
        while (i < size && data[i] != '>') {
            const char c = data[i++];
            if (c == '"' || c == '\'') {
                const char* end = static_cast<const char*>(std::memchr(data + i, c, size - i));
                i = end ? std::size_t(end - data) + 1 : size;
            }
            selfClosing = c == '/';
        }
        ++i;
        return selfClosing;
    }

    void SkipTo(const char* text)
    {
        const QByteArrayView rest(data + at, qsizetype(size - at));
        const qsizetype found = rest.indexOf(text);
        at = found < 0 ? size : at + std::size_t(found) + std::strlen(text);
    }

    void Markup()
    {
        const char c = At(at + 1);
        if (c == '!' && At(at + 2) == '-' && At(at + 3) == '-') {
            at += 4;
            SkipTo("-->");
            AddNodes(1);
        } else if (c == '!' || c == '?') {
            SkipTo(">");
            AddNodes(1);
        } else if (c == '/' && IsLetter(At(at + 2))) {
            std::size_t i = at + 2;
            const QByteArray name = Name(i);
            SkipTag(i);
            at = i;
            EndTag(name);
        } else if (IsLetter(c)) {
            std::size_t i = at + 1;
            const QByteArray name = Name(i);
            const bool selfClosing = SkipTag(i);
            at = i;
            StartTag(name, selfClosing);
        } else {
            ++at; // a "<" that is text
            Text();
        }
    }

    void CloseBefore(const QByteArray& name)
    {
        long found = -1;
        if (OneOf(name, {"td", "th"}))
            found = Find({"td", "th"}, [](const QByteArray& n) { return n == "table"; });
        else if (name == "tr")
            found = Find({"tr", "td", "th"}, [](const QByteArray& n) { return n == "table"; });
        else if (OneOf(name, {"tbody", "thead", "tfoot"}))
            found = Find({"tbody", "thead", "tfoot", "tr", "td", "th"},
                         [](const QByteArray& n) { return n == "table"; });
        else if (name == "li")
            found = Find({"li"}, [](const QByteArray& n) {
                return IsSpecial(n) && n != "address" && n != "div" && n != "p";
            });
        else if (OneOf(name, {"dd", "dt"}))
            found = Find({"dd", "dt"}, [](const QByteArray& n) {
                return IsSpecial(n) && n != "address" && n != "div" && n != "p";
            });
        else if (OneOf(name, {"option", "optgroup"}) && !open.empty() &&
                 OneOf(open.back().name, {"option"}))
            found = long(open.size() - 1);
        else if (OneOf(name, {"h1", "h2", "h3", "h4", "h5", "h6"}) && !open.empty() &&
                 OneOf(open.back().name, {"h1", "h2", "h3", "h4", "h5", "h6"}))
            found = long(open.size() - 1);
        else if (OneOf(name, {"a", "nobr", "button", "select", "form"}))
            found = Find({name.constData()}, IsScopeBoundary);
        if (found >= 0)
            PopThrough(std::size_t(found), false);
        if (ClosesParagraph(name)) {
            const long paragraph =
                Find({"p"}, [](const QByteArray& n) { return IsScopeBoundary(n) || n == "button"; });
            if (paragraph >= 0)
                PopThrough(std::size_t(paragraph), false);
        }
    }

    bool InForeignContent() const
    {
        return std::any_of(open.begin(), open.end(),
                           [](const Open& o) { return o.name == "svg" || o.name == "math"; });
    }

    void StartTag(const QByteArray& name, bool selfClosing)
    {
        CloseBefore(name);
        Reopen();
        AddNodes(1);
        if (!failure.isEmpty() || IsVoid(name) || (selfClosing && InForeignContent()))
            return;
        if (name == "plaintext") {
            at = size; // the rest of the page is its text
            return;
        }
        Push(name);
        if (IsRawText(name))
            SkipRawText(name);
    }

    // Over the text of a script, style or the like, up to its end tag.
    void SkipRawText(const QByteArray& name)
    {
        AddNodes(1);
        while (at < size) {
            SkipTo("</");
            std::size_t i = at;
            if (at >= size || Name(i) == name) {
                at = at >= size ? size : at - 2;
                return;
            }
        }
    }

    void EndTag(const QByteArray& name)
    {
        const long found = Find({name.constData()}, [](const QByteArray& n) {
            return IsScopeBoundary(n);
        });
        if (found >= 0)
            PopThrough(std::size_t(found), true);
        else if (name == "p" || name == "br")
            AddNodes(1); // the parser makes an empty element of it
    }

    const char* data;
    std::size_t size;
    std::size_t at = 0;
    std::vector<Open> open;
    std::vector<QByteArray> reopen;
    int depth = 0;
    std::size_t nodes = 0;
    QString failure;
};

} // namespace

QString PageShapeScan::Check(const char* utf8, std::size_t size)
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
