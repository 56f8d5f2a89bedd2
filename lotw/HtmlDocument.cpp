#include "lotw/HtmlDocument.h"

#include "lotw/HtmlNodeTraits.h"
#include "lotw/HtmlTree.h"
#include "lotw/PageDecoding.h"
#include "lotw/PageShapeScan.h"

#include <gumbo.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// The traits of the HTML elements the parser knows, by its tag; -1 for the others.
int TraitsOfTag(const GumboElement& element)
{
    static const std::vector<int> traits = [] {
        std::vector<int> table(static_cast<size_t>(GUMBO_TAG_UNKNOWN));
        for (int tag = 0; tag < int(GUMBO_TAG_UNKNOWN); ++tag)
            table[size_t(tag)] =
                HtmlNodeTraits::OfName(Utf8(gumbo_normalized_tagname(GumboTag(tag))));
        return table;
    }();
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML || element.tag >= GUMBO_TAG_UNKNOWN)
        return -1;
    return traits[size_t(element.tag)];
}

QString ElementName(const GumboElement& element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN) {
        if (element.tag_namespace == GUMBO_NAMESPACE_SVG) {
            GumboStringPiece original = element.original_tag;
            gumbo_tag_from_original_text(&original);
            if (const char* adjusted = gumbo_normalize_svg_tagname(&original))
                return Utf8(adjusted);
        }
        // Shared copies of the parser's names: no new string for each element of a page.
        static const std::vector<QString> names = [] {
            std::vector<QString> table(static_cast<size_t>(GUMBO_TAG_UNKNOWN));
            for (int tag = 0; tag < int(GUMBO_TAG_UNKNOWN); ++tag)
                table[size_t(tag)] = Utf8(gumbo_normalized_tagname(GumboTag(tag)));
            return table;
        }();
        if (element.tag < GUMBO_TAG_UNKNOWN)
            return names[size_t(element.tag)];
        return Utf8(gumbo_normalized_tagname(element.tag));
    }
    // A name the parser does not know: take it from the source text of the tag.
    GumboStringPiece original = element.original_tag;
    gumbo_tag_from_original_text(&original);
    const QString name = QString::fromUtf8(original.data, qsizetype(original.length));
    return element.tag_namespace == GUMBO_NAMESPACE_HTML ? name.toLower() : name;
}

QString AttributeName(const GumboAttribute& attribute)
{
    const QString name = Utf8(attribute.name);
    switch (attribute.attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK:
        return QStringLiteral("xlink:") + name;
    case GUMBO_ATTR_NAMESPACE_XML:
        return QStringLiteral("xml:") + name;
    case GUMBO_ATTR_NAMESPACE_XMLNS:
        return name == QLatin1String("xmlns") ? name : QStringLiteral("xmlns:") + name;
    default:
        return name;
    }
}

HtmlNode ConvertNode(const GumboNode& source, int parent)
{
    HtmlNode node;
    node.parent = parent;
    switch (source.type) {
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
        const GumboElement& element = source.v.element;
        node.kind = HtmlNode::Kind::Element;
        node.space = element.tag_namespace == GUMBO_NAMESPACE_SVG      ? HtmlNode::Space::Svg
                     : element.tag_namespace == GUMBO_NAMESPACE_MATHML ? HtmlNode::Space::MathMl
                                                                       : HtmlNode::Space::Html;
        node.tag = ElementName(element);
        node.attributes.reserve(element.attributes.length);
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            node.attributes.emplace_back(AttributeName(*attribute), Utf8(attribute->value));
        }
        break;
    }
    case GUMBO_NODE_COMMENT:
        node.kind = HtmlNode::Kind::Comment;
        node.text = Utf8(source.v.text.text);
        break;
    case GUMBO_NODE_DOCUMENT:
        node.kind = HtmlNode::Kind::Document;
        break;
    default: // text, white space, CDATA
        node.kind = HtmlNode::Kind::Text;
        node.text = Utf8(source.v.text.text);
        break;
    }
    node.traits = HtmlNodeTraits::Of(node, source.type == GUMBO_NODE_ELEMENT ||
                                                   source.type == GUMBO_NODE_TEMPLATE
                                               ? TraitsOfTag(source.v.element)
                                               : -1);
    return node;
}

const GumboVector* ChildrenOf(const GumboNode& node)
{
    if (node.type == GUMBO_NODE_DOCUMENT)
        return &node.v.document.children;
    if (node.type == GUMBO_NODE_ELEMENT || node.type == GUMBO_NODE_TEMPLATE)
        return &node.v.element.children;
    return nullptr;
}

// Copies the parser's tree into ours in document order, with an explicit stack; refuses a
// tree deeper or larger than a page can be (should the look before parsing have missed it).
void CopyTree(const GumboNode* document, std::vector<HtmlNode>& nodes)
{
    struct Open
    {
        const GumboNode* source;
        int index;
        unsigned nextChild;
    };
    std::vector<Open> stack;
    nodes.push_back(ConvertNode(*document, -1));
    stack.push_back({document, 0, 0});
    while (!stack.empty()) {
        Open& top = stack.back();
        const GumboVector* children = ChildrenOf(*top.source);
        if (!children || top.nextChild >= children->length) {
            nodes[top.index].end = int(nodes.size());
            stack.pop_back();
            continue;
        }
        const auto* child = static_cast<const GumboNode*>(children->data[top.nextChild++]);
        const int parent = top.index;
        const QString refused = PageShapeScan::CheckBuilt(int(stack.size()), nodes.size() + 1);
        if (!refused.isEmpty())
            throw std::runtime_error(refused.toStdString());
        nodes.push_back(ConvertNode(*child, parent));
        stack.push_back({child, int(nodes.size()) - 1, 0});
    }
}

QUrl ResolveBase(const HtmlTree& tree)
{
    for (const HtmlNode& node : tree.nodes) {
        if (!node.isHtml("base"))
            continue;
        const QString* href = node.attribute(QStringLiteral("href"));
        if (!href)
            continue;
        const QUrl relative(href->trimmed(), QUrl::TolerantMode);
        if (!relative.isValid())
            break;
        const QUrl base = tree.address.resolved(relative);
        return base.isValid() ? base : tree.address;
    }
    return tree.address;
}

// The parser's memory, all of it held in one list, so that the parse is freed at once by a
// loop: the parser's own way of freeing its tree recurses as deeply as the tree nests.
class ParserMemory
{
public:
    ParserMemory() = default;
    ParserMemory(const ParserMemory&) = delete;
    ParserMemory& operator=(const ParserMemory&) = delete;
    ~ParserMemory()
    {
        while (first.next != &first)
            Release(first.next);
    }

    static void* Allocate(void* self, size_t size)
    {
        auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
        if (!block)
            std::abort(); // the parser has no way to fail
        auto& list = static_cast<ParserMemory*>(self)->first;
        block->previous = &list;
        block->next = list.next;
        list.next->previous = block;
        list.next = block;
        return block + 1;
    }
    static void Deallocate(void*, void* pointer)
    {
        if (pointer)
            Release(static_cast<Block*>(pointer) - 1);
    }

private:
    struct alignas(std::max_align_t) Block
    {
        Block* previous;
        Block* next;
    };
    static void Release(Block* block)
    {
        block->previous->next = block->next;
        block->next->previous = block->previous;
        std::free(block);
    }
    Block first{&first, &first};
};

// The parser's options: parse errors are not recorded, since each record copies the stack
// of open elements, which makes a deeply nested page cost time and memory quadratic in depth.
GumboOptions ParserOptions(ParserMemory& memory)
{
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    options.allocator = &ParserMemory::Allocate;
    options.deallocator = &ParserMemory::Deallocate;
    options.userdata = &memory;
    return options;
}

std::shared_ptr<HtmlTree> BuildTree(const QString& text, const QUrl& address)
{
    const QByteArray utf8 = text.toUtf8();
    const PageShapeScan::Shape shape =
        PageShapeScan::Measure(utf8.constData(), size_t(utf8.size()));
    if (!shape.refused.isEmpty())
        throw std::runtime_error(shape.refused.toStdString());
    auto tree = std::make_shared<HtmlTree>();
    tree->address = address;
    // The count is never below the tree's (and at most a page's limit), so the copy of the
    // tree never moves the nodes copied so far to a larger block.
    tree->nodes.reserve(shape.nodes + 1);
    ParserMemory memory; // the parse's output is freed with it, not by gumbo_destroy_output
    const GumboOptions options = ParserOptions(memory);
    const GumboOutput* output =
        gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size()));
    if (!output)
        throw std::runtime_error("The page could not be parsed.");
    CopyTree(output->document, tree->nodes);
    tree->base = ResolveBase(*tree);
    return tree;
}

// The charset that the first <meta> element declaring one names.
QByteArray MetaCharset(const HtmlTree& tree)
{
    for (const HtmlNode& node : tree.nodes) {
        if (!node.isHtml("meta"))
            continue;
        if (const QString* charset = node.attribute(QStringLiteral("charset")))
            return charset->trimmed().toLower().toLatin1();
        const QString* equiv = node.attribute(QStringLiteral("http-equiv"));
        const QString* content = node.attribute(QStringLiteral("content"));
        if (equiv && content &&
            equiv->trimmed().compare(QLatin1String("content-type"), Qt::CaseInsensitive) == 0) {
            const QByteArray charset = CharsetFromMetaContent(content->toLatin1());
            if (!charset.isEmpty())
                return charset;
        }
    }
    return {};
}

} // namespace

HtmlDocument::HtmlDocument(std::shared_ptr<const HtmlTree> tree) : tree(std::move(tree)) {}

std::shared_ptr<HtmlDocument>
HtmlDocument::Parse(const QByteArray& bytes, const QByteArray& contentType, const QUrl& address)
{
    bool guessed = false;
    auto tree = BuildTree(DecodePageBytes(bytes, contentType, &guessed), address);
    if (guessed) {
        // As a browser does, read the page again when its head names the encoding further on
        // than the first look at its bytes reaches.
        const QString text = DecodeByMetaCharset(bytes, MetaCharset(*tree));
        if (!text.isNull())
            tree = BuildTree(text, address);
    }
    return std::shared_ptr<HtmlDocument>(new HtmlDocument(std::move(tree)));
}

std::shared_ptr<HtmlDocument> HtmlDocument::Empty(const QUrl& address)
{
    return Parse(QByteArray(), QByteArray(), address);
}

HtmlElement HtmlDocument::body() const
{
    const auto& nodes = tree->nodes;
    for (int i = 1; i < nodes[0].end; i = nodes[i].end) {
        if (!nodes[i].isHtml("html"))
            continue;
        for (int j = i + 1; j < nodes[i].end; j = nodes[j].end) {
            if (nodes[j].isHtml("body") || nodes[j].isHtml("frameset"))
                return HtmlElement(tree, j);
        }
    }
    return {};
}

HtmlElement HtmlDocument::getElementById(const QString& id) const
{
    if (id.isEmpty())
        return {};
    const auto& nodes = tree->nodes;
    for (int i = 1; i < int(nodes.size()); ++i) {
        if (nodes[i].kind != HtmlNode::Kind::Element)
            continue;
        const QString* value = nodes[i].attribute(QStringLiteral("id"));
        if (value && *value == id)
            return HtmlElement(tree, i);
    }
    return {};
}

HtmlElementList HtmlDocument::getElementsByTagName(const QString& tag) const
{
    return HtmlElement(tree, 0).getElementsByTagName(tag);
}

QUrl HtmlDocument::url() const
{
    return tree->address;
}
