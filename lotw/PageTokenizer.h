#pragma once

#include <cstddef>
#include <string_view>

// The tokens of a page as an HTML parser's tokenizer splits them, for the look at a page's
// shape before it is parsed: runs of text, start and end tags with their lower-case names,
// and the markup that builds no element (comments, bogus comments, doctypes). It follows the
// tokenizer's states where they decide what is a tag: quotes only around attribute values,
// "</" before anything but a letter as a bogus comment, comments ending at "-->" or "--!>",
// and the text of script, style and the like up to their own end tag, with a script's
// escaped parts. Linear in the page. Internal to the library.
class PageTokenizer
{
public:
    enum class Kind
    {
        Text,
        StartTag,
        EndTag,
        Other, // a comment, a bogus comment or a doctype: one node, no element
        End
    };
    // How the text after a start tag is read.
    enum class Content
    {
        Markup,
        RawText,   // style, xmp, iframe, noembed, noframes, title, textarea
        Script,    // with its escaped and double-escaped parts
        PlainText, // the rest of the page
    };
    struct Token
    {
        Kind kind = Kind::End;
        std::string_view name; // lower case; a view into a buffer valid until the next token
        bool blank = false;    // text of white space only
        bool spaceFirst = false; // text that begins with white space and is not all of it
    };

    PageTokenizer(const char* data, std::size_t size) : data(data), size(size) {}

    Token Next();
    // The element just started reads its content so: the text up to its end tag.
    void ReadContentAs(Content content, std::string_view name);

private:
    char At(std::size_t i) const { return i < size ? data[i] : '\0'; }
    std::string_view ReadName(std::size_t& i);
    void SkipAttributes(std::size_t& i) const;
    std::size_t CommentEnd(std::size_t from) const;
    bool EndTagOf(std::size_t i, std::string_view name) const;
    std::size_t RawTextEnd(std::size_t from, std::string_view name) const;
    std::size_t ScriptEnd(std::size_t from) const;

    const char* data;
    std::size_t size;
    std::size_t at = 0;
    char name[16] = {};       // the longest name an element of interest has, and more
    bool pendingText = false; // content read by ReadContentAs, given out as one text
};
