/*
 * Maps lower-case element names to a Tag and gives each Tag a set of Property bits. Find
 * binary-searches the name-sorted Entries array. Properties is built once from the same array by
 * PropertiesByTag and indexed by the tag's numeric value, so Has is a single array read and a bit
 * test. The table is filled during dynamic initialization, so Has gives its flags only after that
 * has run. None and Unknown have no row and keep no property at all.
 */
#include "lotw/PageTags.h"

#include <algorithm>
#include <array>

namespace PageTags {

namespace {

// One row of the table: the name Find compares against, the tag it stands for, and the OR of that
// element's Property bits.
struct Entry
{
    // Find needs the rows in ascending std::string_view order, which is byte order, not
    // alphabetical by word: "h1" sorts before "head" because '1' is below 'e', and "image" sorts
    // before "img" because 'a' is below 'm'.
    std::string_view name;
    // Also the index into Properties, so no two rows should share a tag.
    Tag tag;
    // Zero for a tag the tree builder treats like any ordinary element.
    std::uint32_t properties;
};

// Sorted by name. Special, scope and the like as the parser's tree builder has them.
constexpr Entry Entries[] = {
    {"a", Tag::A, Formatting},
    {"address", Tag::Address, Special | ClosesParagraph | ScopedEnd | NoReconstruct},
    {"applet", Tag::Applet, Special | Marker | Scope | ButtonScope | ListScope},
    {"area", Tag::Area, Special | Void},
    {"article", Tag::Article, Special | ClosesParagraph | ScopedEnd | NoReconstruct},
    {"aside", Tag::Aside, Special | ClosesParagraph | ScopedEnd | NoReconstruct},
    {"b", Tag::B, Formatting},
    {"base", Tag::Base, Special | Void | NoReconstruct | InHead},
    {"basefont", Tag::Basefont, Special | Void | NoReconstruct | InHead},
    {"bgsound", Tag::Bgsound, Special | Void | NoReconstruct | InHead},
    {"big", Tag::Big, Formatting},
    {"blockquote", Tag::Blockquote, Special | ClosesParagraph | ScopedEnd | NoReconstruct},
    {"body", Tag::Body, Special | Outer | NoReconstruct},
    {"br", Tag::Br, Special | Void},
    {"button", Tag::Button, Special | ScopedEnd | ButtonScope},
    {"caption", Tag::Caption,
     Special | Marker | Scope | ButtonScope | ListScope | TablePart | NoReconstruct},
    {"center", Tag::Center, Special | ClosesParagraph | ScopedEnd | NoReconstruct},
    {"code", Tag::Code, Formatting},
    {"col", Tag::Col, Special | TablePart | NoReconstruct},
    {"colgroup", Tag::Colgroup, Special | TablePart | TableText | NoReconstruct},
    {"dd", Tag::Dd, Special | ClosesParagraph | ScopedEnd | NoReconstruct},
    {"details", Tag::Details, Special | ClosesParagraph | ScopedEnd | NoReconstruct},
    {"dir", Tag::Dir, Special | ClosesParagraph | ScopedEnd | NoReconstruct},
    {"div", Tag::Div, Special | ClosesParagraph | ScopedEnd | NoReconstruct},
    {"dl", Tag::Dl, Special | ClosesParagraph | ScopedEnd | NoReconstruct},
    {"dt", Tag::Dt, Special | ClosesParagraph | ScopedEnd | NoReconstruct},
    {"em", Tag::Em, Formatting},
    {"embed", Tag::Embed, Special | Void},
    {"fieldset", Tag::Fieldset, Special | ClosesParagraph | ScopedEnd | NoReconstruct},
    {"figcaption", Tag::Figcaption, Special | ClosesParagraph | ScopedEnd | NoReconstruct},
    {"figure", Tag::Figure, Special | ClosesParagraph | ScopedEnd | NoReconstruct},
    {"font", Tag::Font, Formatting},
    {"footer", Tag::Footer, Special | ClosesParagraph | ScopedEnd | NoReconstruct},
    {"form", Tag::Form, Special | ClosesParagraph | NoReconstruct},
    {"frame", Tag::Frame, Special | Void},
    {"frameset", Tag::Frameset, Special | Refused | NoReconstruct},
    {"h1", Tag::H1, Special | ClosesParagraph | Heading | NoReconstruct},
    {"h2", Tag::H2, Special | ClosesParagraph | Heading | NoReconstruct},
    {"h3", Tag::H3, Special | ClosesParagraph | Heading | NoReconstruct},
    {"h4", Tag::H4, Special | ClosesParagraph | Heading | NoReconstruct},
    {"h5", Tag::H5, Special | ClosesParagraph | Heading | NoReconstruct},
    {"h6", Tag::H6, Special | ClosesParagraph | Heading | NoReconstruct},
    {"head", Tag::Head, Special | Outer | NoReconstruct | InHead},
    {"header", Tag::Header, Special | ClosesParagraph | ScopedEnd | NoReconstruct},
    {"hgroup", Tag::Hgroup, Special | ClosesParagraph | ScopedEnd | NoReconstruct},
    {"hr", Tag::Hr, Special | Void | ClosesParagraph | NoReconstruct},
    {"html", Tag::Html,
     Special | Outer | Scope | ButtonScope | ListScope | TableScope | NoReconstruct | InHead},
    {"i", Tag::I, Formatting},
    {"iframe", Tag::Iframe, Special | RawText | NoReconstruct},
    {"image", Tag::Image, Void},
    {"img", Tag::Img, Special | Void},
    {"input", Tag::Input, Special | Void},
    {"isindex", Tag::Isindex, Special | Void | ClosesParagraph | NoReconstruct},
    {"keygen", Tag::Keygen, Void},
    {"li", Tag::Li, Special | ClosesParagraph | NoReconstruct},
    {"link", Tag::Link, Special | Void | NoReconstruct | InHead},
    {"listing", Tag::Listing, Special | ClosesParagraph | ScopedEnd | NoReconstruct},
    {"main", Tag::Main, ClosesParagraph | ScopedEnd | NoReconstruct},
    {"marquee", Tag::Marquee, Special | Marker | Scope | ButtonScope | ListScope},
    {"math", Tag::Math, Refused},
    {"menu", Tag::Menu, Special | ClosesParagraph | ScopedEnd | NoReconstruct},
    {"menuitem", Tag::Menuitem, Special},
    {"meta", Tag::Meta, Special | Void | NoReconstruct | InHead},
    {"nav", Tag::Nav, Special | ClosesParagraph | ScopedEnd | NoReconstruct},
    {"nobr", Tag::Nobr, Formatting},
    {"noembed", Tag::Noembed, Special | RawText | NoReconstruct},
    {"noframes", Tag::Noframes, Special | RawText | NoReconstruct | InHead},
    {"noscript", Tag::Noscript, Special | InHead},
    {"object", Tag::Object, Special | Marker | Scope | ButtonScope | ListScope},
    {"ol", Tag::Ol, Special | ClosesParagraph | ScopedEnd | ListScope | NoReconstruct},
    {"optgroup", Tag::Optgroup, None},
    {"option", Tag::Option, None},
    {"p", Tag::P, Special | ClosesParagraph | NoReconstruct},
    {"param", Tag::Param, Special | Void | NoReconstruct},
    {"plaintext", Tag::Plaintext, Special | ClosesParagraph | NoReconstruct},
    {"pre", Tag::Pre, Special | ClosesParagraph | ScopedEnd | NoReconstruct},
    {"rb", Tag::Rb, NoReconstruct},
    {"rp", Tag::Rp, NoReconstruct},
    {"rt", Tag::Rt, NoReconstruct},
    {"rtc", Tag::Rtc, NoReconstruct},
    {"s", Tag::S, Formatting},
    {"script", Tag::Script, Special | NoReconstruct | InHead},
    {"section", Tag::Section, Special | ClosesParagraph | ScopedEnd | NoReconstruct},
    {"select", Tag::Select, Special},
    {"small", Tag::Small, Formatting},
    {"source", Tag::Source, Special | Void | NoReconstruct},
    {"strike", Tag::Strike, Formatting},
    {"strong", Tag::Strong, Formatting},
    {"style", Tag::Style, Special | RawText | NoReconstruct | InHead},
    {"summary", Tag::Summary, Special | ClosesParagraph | ScopedEnd | NoReconstruct},
    {"svg", Tag::Svg, Refused},
    {"table", Tag::Table,
     Special | Scope | ButtonScope | ListScope | TableScope | TableText | NoReconstruct},
    {"tbody", Tag::Tbody, Special | TablePart | TableText | NoReconstruct | RowGroup},
    {"td", Tag::Td, Special | Marker | Scope | ButtonScope | ListScope | TablePart | NoReconstruct},
    {"template", Tag::Template,
     Special | Refused | Scope | ButtonScope | ListScope | TableScope | NoReconstruct},
    {"textarea", Tag::Textarea, Special | RawText | NoReconstruct},
    {"tfoot", Tag::Tfoot, Special | TablePart | TableText | NoReconstruct | RowGroup},
    {"th", Tag::Th, Special | Marker | Scope | ButtonScope | ListScope | TablePart | NoReconstruct},
    {"thead", Tag::Thead, Special | TablePart | TableText | NoReconstruct | RowGroup},
    {"title", Tag::Title, Special | RawText | NoReconstruct | InHead},
    {"tr", Tag::Tr, Special | TablePart | TableText | NoReconstruct},
    {"track", Tag::Track, Void | NoReconstruct},
    {"tt", Tag::Tt, Formatting},
    {"u", Tag::U, Formatting},
    {"ul", Tag::Ul, Special | ClosesParagraph | ScopedEnd | ListScope | NoReconstruct},
    {"wbr", Tag::Wbr, Special | Void},
    {"xmp", Tag::Xmp, Special | RawText | ClosesParagraph},
};

// Turns the name-ordered rows into a table indexed by tag. Each row writes its own slot, so if a
// tag appeared in two rows, the later row would win.
std::array<std::uint32_t, TagCount> PropertiesByTag()
{
    // Value-initialized, so every slot starts at zero. None and Unknown, which no row names, stay
    // that way.
    std::array<std::uint32_t, TagCount> table{};
    // A single pass over the rows, whatever order the enum lists the tags in.
    for (const Entry& entry : Entries)
        table[std::size_t(entry.tag)] = entry.properties;
    return table;
}

} // namespace

// Built by a call rather than a constant expression, so it is set when this translation unit's
// statics are initialized.
const std::array<std::uint32_t, TagCount> Properties = PropertiesByTag();

// The name must already be lower case: the rows and the comparison are case-sensitive, so "DIV"
// would not find "div".
Tag Find(std::string_view name)
{
    // lower_bound gives the first row whose name is not less than the one sought. For "he" that is
    // "head", and for an empty name it is "a".
    const auto found =
        std::lower_bound(std::begin(Entries), std::end(Entries), name,
                         [](const Entry& e, std::string_view n) { return e.name < n; });
    // The equality test turns a neighbour or a longer name into Unknown, so "he" and "" are both
    // Unknown. A name past "xmp", such as "zz", leaves found at the end of the array.
    return found != std::end(Entries) && found->name == name ? found->tag : Tag::Unknown;
}

} // namespace PageTags
