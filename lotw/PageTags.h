#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The elements whose tags the tree builder of an HTML parser treats in a way of their own,
// and what it does with them, for the look at a page's shape before it is parsed. Any other
// name is Tag::Unknown. Internal to the library.
namespace PageTags {

enum class Tag : std::uint8_t
{
    None,
    Unknown,
    A,
    Address,
    Applet,
    Area,
    Article,
    Aside,
    B,
    Base,
    Basefont,
    Bgsound,
    Big,
    Blockquote,
    Body,
    Br,
    Button,
    Caption,
    Center,
    Code,
    Col,
    Colgroup,
    Dd,
    Details,
    Dir,
    Div,
    Dl,
    Dt,
    Em,
    Embed,
    Fieldset,
    Figcaption,
    Figure,
    Font,
    Footer,
    Form,
    Frame,
    Frameset,
    H1,
    H2,
    H3,
    H4,
    H5,
    H6,
    Head,
    Header,
    Hgroup,
    Hr,
    Html,
    I,
    Iframe,
    Image,
    Img,
    Input,
    Isindex,
    Keygen,
    Li,
    Link,
    Listing,
    Main,
    Marquee,
    Math,
    Menu,
    Menuitem,
    Meta,
    Nav,
    Nobr,
    Noembed,
    Noframes,
    Noscript,
    Object,
    Ol,
    Optgroup,
    Option,
    P,
    Param,
    Plaintext,
    Pre,
    Rb,
    Rp,
    Rt,
    Rtc,
    S,
    Script,
    Section,
    Select,
    Small,
    Source,
    Strike,
    Strong,
    Style,
    Summary,
    Svg,
    Table,
    Tbody,
    Td,
    Template,
    Textarea,
    Tfoot,
    Th,
    Thead,
    Title,
    Tr,
    Track,
    Tt,
    U,
    Ul,
    Wbr,
    Xmp
};

enum Property : std::uint32_t
{
    None = 0,
    Special = 1u << 0,
    Formatting = 1u << 1,
    Refused = 1u << 2,
    Outer = 1u << 3,
    Void = 1u << 4,
    RawText = 1u << 5,
    ClosesParagraph = 1u << 6,
    ScopedEnd = 1u << 7,
    Marker = 1u << 8,
    Scope = 1u << 9,
    ButtonScope = 1u << 10,
    ListScope = 1u << 11,
    TableScope = 1u << 12,
    TablePart = 1u << 13,
    TableText = 1u << 14,
    Heading = 1u << 15,
    NoReconstruct = 1u << 16,
    RowGroup = 1u << 17, // tbody, thead, tfoot
    InHead = 1u << 18,   // what the parser puts in the head when it comes before the body
};

constexpr std::size_t TagCount = std::size_t(Tag::Xmp) + 1;

// The tag of a lower-case element name.
Tag Find(std::string_view name);

// The properties of each tag; read through Has.
extern const std::array<std::uint32_t, TagCount> Properties;

inline bool Has(Tag tag, Property property)
{
    return (Properties[std::size_t(tag)] & property) != 0;
}

} // namespace PageTags
