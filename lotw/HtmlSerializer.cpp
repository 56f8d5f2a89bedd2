/*
 * Writes the mark-up of an element's descendants by walking their flat node range once. A stack
 * holds the elements whose end tags are due, and a tag is written as the walk passes that
 * element's end. Start tags carry every attribute in stored order, with double-quoted, escaped
 * values. Text is escaped unless its parent is a raw-text element, and comments are written
 * between <!-- and -->.
 */
#include "lotw/HtmlSerializer.h"

#include "lotw/HtmlNodeTraits.h"
#include "lotw/HtmlTree.h"

#include <vector>

namespace {

bool IsVoid(const HtmlNode& node)
{
    return (node.traits & HtmlNodeTraits::Void) != 0;
}

// Elements whose text is written as it is, without escaping.
bool HoldsRawText(const HtmlNode& node)
{
    return (node.traits & HtmlNodeTraits::RawText) != 0;
}

QString Name(const HtmlNode& node)
{
    return node.space == HtmlNode::Space::Html ? node.tag.toUpper() : node.tag;
}

void AppendEscaped(QString& out, const QString& text, bool inAttribute)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        // U+00A0 is written as an entity, so "a", U+00A0, "b" becomes a&nbsp;b.
        case 0xA0:
            out += QLatin1String("&nbsp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            // A double quote needs escaping only inside a quoted attribute value; in text it
            // stays.
            out += inAttribute ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        default:
            out += c;
        }
    }
}

void AppendStartTag(QString& out, const HtmlNode& node)
{
    out += QLatin1Char('<');
    out += Name(node);
    for (const auto& [name, value] : node.attributes) {
        out += QLatin1Char(' ');
        out += name;
        out += QLatin1String("=\"");
        AppendEscaped(out, value, true);
        out += QLatin1Char('"');
    }
    out += QLatin1Char('>');
}

} // namespace

QString SerializeChildren(const HtmlTree& tree, int index)
{
    const auto& nodes = tree.nodes;
    QString out;
    std::vector<int> open; // elements whose end tag is still to be written
    // Closes innermost first, so a <b> holding an <i> ends as </I></B>.
    auto closeUpTo = [&](int position) {
        while (!open.empty() && nodes[open.back()].end <= position) {
            out += QLatin1String("</") + Name(nodes[open.back()]) + QLatin1Char('>');
            open.pop_back();
        }
    };
    const int end = nodes[index].end;
    for (int i = index + 1; i < end; ++i) {
        closeUpTo(i);
        const HtmlNode& node = nodes[i];
        switch (node.kind) {
        case HtmlNode::Kind::Element:
            AppendStartTag(out, node);
            // Jumping to the node before end skips anything stored below a void element, and no
            // end tag is pushed for it.
            if (IsVoid(node))
                i = node.end - 1; // a void element has no content and no end tag
            else
                open.push_back(i);
            break;
        case HtmlNode::Kind::Text:
            // The text of script, style and the like is written unescaped, so "a<b" inside a
            // <script> stays as it is.
            if (node.parent >= 0 && HoldsRawText(nodes[node.parent]))
                out += node.text;
            else
                AppendEscaped(out, node.text, false);
            break;
        case HtmlNode::Kind::Comment:
            out += QLatin1String("<!--") + node.text + QLatin1String("-->");
            break;
        case HtmlNode::Kind::Document:
            break;
        }
    }
    closeUpTo(end);
    return out;
}
