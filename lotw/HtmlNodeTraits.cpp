/*
 * Builds, on first use, a table from lower-case HTML tag name to a bit set of rendering and
 * serialising traits. It also works out, per node, the Hidden trait that depends on attributes.
 * OfName reads the static table; Of combines it with the hidden, input type and dialog open
 * attributes of a single HTML element node. Other node kinds, and SVG or MathML elements, get no
 * traits.
 */
#include "lotw/HtmlNodeTraits.h"

#include "lotw/HtmlTree.h"

#include <QHash>

#include <initializer_list>

namespace HtmlNodeTraits {

namespace {

QHash<QString, std::uint16_t> TraitsByName()
{
    QHash<QString, std::uint16_t> table;
    // A name may appear in several calls, and |= merges its bits: "pre" ends with Block and
    // KeepsSpace, and "table" with Block, TablePart and Table.
    auto add = [&](std::initializer_list<const char*> names, std::uint16_t traits) {
        for (const char* name : names)
            table[QLatin1String(name)] |= traits;
    };
    add({"area", "base", "basefont", "datalist", "head", "link", "meta", "noembed", "noframes",
         "noscript", "param", "rp", "script", "style", "template", "title"},
        Hidden);
    add({"p"}, Paragraph);
    add({"address",  "article",    "aside",  "blockquote", "body",    "caption", "center",
         "dd",       "details",    "dialog", "dir",        "div",     "dl",      "dt",
         "fieldset", "figcaption", "figure", "footer",     "form",    "h1",      "h2",
         "h3",       "h4",         "h5",     "h6",         "header",  "hgroup",  "hr",
         "html",     "legend",     "li",     "listing",    "main",    "menu",    "nav",
         "ol",       "plaintext",  "pre",    "search",     "section", "summary", "table",
         "ul",       "xmp"},
        Block);
    add({"pre", "listing", "plaintext", "xmp", "textarea"}, KeepsSpace);
    add({"td", "th"}, Cell);
    add({"table", "thead", "tbody", "tfoot", "tr", "colgroup"}, TablePart);
    add({"tr"}, Row);
    add({"thead", "tbody", "tfoot"}, RowGroup);
    add({"table"}, Table);
    add({"br"}, LineBreak);
    add({"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img", "input",
         "keygen", "link", "meta", "param", "source", "track", "wbr"},
        Void);
    add({"style", "script", "xmp", "iframe", "noembed", "noframes", "plaintext"}, RawText);
    return table;
}

bool EqualsIgnoringCase(const QString* value, const char* text)
{
    return value && value->compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

} // namespace

std::uint16_t OfName(const QString& tag)
{
    static const QHash<QString, std::uint16_t> byName = TraitsByName();
    // The keys are lower case and the look-up is exact, so an unknown or upper-case name gets 0.
    return byName.value(tag, 0);
}

std::uint16_t Of(const HtmlNode& node, int byName)
{
    if (node.kind != HtmlNode::Kind::Element || node.space != HtmlNode::Space::Html)
        return 0;
    // A negative byName means the caller has no table value at hand, so the name is looked up
    // here.
    std::uint16_t traits = byName >= 0 ? std::uint16_t(byName) : OfName(node.tag);
    // An element hidden by its name needs no attribute checks.
    if (traits & Hidden)
        return traits;
    bool hidden = false;
    // A hidden attribute hides the element unless its value is until-found in any case; without
    // one, an input of type hidden and a dialog without open are hidden.
    if (const QString* value = node.attribute(QStringLiteral("hidden")))
        hidden = !EqualsIgnoringCase(value, "until-found");
    else if (node.tag == QLatin1String("input"))
        hidden = EqualsIgnoringCase(node.attribute(QStringLiteral("type")), "hidden");
    else if (node.tag == QLatin1String("dialog"))
        hidden = !node.attribute(QStringLiteral("open"));
    return hidden ? std::uint16_t(traits | Hidden) : traits;
}

} // namespace HtmlNodeTraits
