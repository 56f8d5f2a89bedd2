/*
 * Splits a page's bytes into tokens one call at a time. Next reads from the cursor at and returns
 * one text run, one tag, or one comment, bogus comment or doctype. Tag names are lower-cased into
 * the fixed name buffer, so each returned name lasts only until the next tag is read. After a
 * start tag whose element reads raw text, script or plain text, the caller must call ReadContentAs
 * before the next Next. That moves at past the content, and the next Next hands the content back
 * as one text token. Every helper reads through At or checks against size, never past the end.
 */
#include "lotw/PageTokenizer.h"

#include <cstring>

namespace {

// OR-ing with 0x20 folds an upper-case ASCII letter into lower case, so 'A' (0x41) becomes 'a'
// (0x61), while '@' (0x40) becomes '`' and stays out of range. A byte of 0x80 or more is never a
// letter, whether char is signed or not.
bool IsLetter(char c)
{
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

// The five characters HTML treats as white space; a vertical tab or a NUL is not among them.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Only ASCII capitals change, so other bytes of a UTF-8 name pass through unchanged.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c;
}

// A name no element of interest has: a longer one is read as this.
constexpr std::string_view LongName = "-";

} // namespace

// Stops at white space, '/', '>' or the end of the page, and moves i past the whole name even when
// it does not fit. A name of up to 16 bytes is kept. A 17th byte makes the whole name "-", which
// Find reads as Unknown.
std::string_view PageTokenizer::ReadName(std::size_t& i)
{
    std::size_t length = 0;
    bool tooLong = false;
    for (; i < size && !IsSpace(data[i]) && data[i] != '/' && data[i] != '>'; ++i) {
        if (length < sizeof name)
            name[length++] = Lower(data[i]);
        else
            tooLong = true;
    }
    return tooLong ? LongName : std::string_view(name, length);
}

// Over the attributes up to and past the ">" that ends the tag, in the tokenizer's attribute
// states: a quote opens a value only after "=", elsewhere it is part of a name or value.
void PageTokenizer::SkipAttributes(std::size_t& i) const
{
    // A quoted value is skipped in one jump, so a '>' inside it, as in title="a>b", does not end
    // the tag.
    enum class State
    {
        BeforeName,
        Name,
        AfterName,
        BeforeValue,
    } state = State::BeforeName;
    while (i < size) {
        const char c = data[i];
        // A '>' ends the tag in every state; in BeforeValue the case below handles it itself.
        if (c == '>' && state != State::BeforeValue) {
            ++i;
            return;
        }
        switch (state) {
        case State::BeforeName:
            // A "/" is the self-closing mark or nothing; anything else, "=" too, starts a name.
            if (!IsSpace(c) && c != '/')
                state = State::Name;
            ++i;
            break;
        case State::Name:
            if (IsSpace(c))
                state = State::AfterName;
            else if (c == '/')
                state = State::BeforeName;
            else if (c == '=')
                state = State::BeforeValue;
            ++i;
            break;
        case State::AfterName:
            if (c == '=')
                state = State::BeforeValue;
            else if (c == '/')
                state = State::BeforeName;
            else if (!IsSpace(c))
                state = State::Name;
            ++i;
            break;
        case State::BeforeValue:
            if (IsSpace(c)) {
                ++i;
            } else if (c == '"' || c == '\'') {
                // Jumps to the matching quote. If the value is never closed, i becomes size and
                // the tag takes the rest of the page.
                const void* end = std::memchr(data + i + 1, c, size - i - 1);
                i = end ? std::size_t(static_cast<const char*>(end) - data) + 1 : size;
                state = State::BeforeName;
            } else if (c == '>') {
                ++i;
                return;
            } else {
                // An unquoted value runs to white space or '>', so a quote inside it, as in a=b"c,
                // is part of the value.
                while (i < size && !IsSpace(data[i]) && data[i] != '>')
                    ++i;
                state = State::BeforeName;
            }
            break;
        }
    }
}

// Past the end of a comment whose "<!--" ends before from.
std::size_t PageTokenizer::CommentEnd(std::size_t from) const
{
    // Here from is the index just past "<!--". An unclosed comment takes the rest of the page.
    if (At(from) == '>')
        return from + 1; // "<!-->"
    if (At(from) == '-' && At(from + 1) == '>')
        return from + 2; // "<!--->"
    // Looks for "-->" or "--!>". For example, "<!-- x --!>" stops at the first '-' of the closing
    // run and returns i + 4.
    for (std::size_t i = from; i + 2 < size; ++i) {
        if (data[i] != '-' || data[i + 1] != '-')
            continue;
        if (data[i + 2] == '>')
            return i + 3;
        if (data[i + 2] == '!' && At(i + 3) == '>')
            return i + 4;
    }
    return size;
}

// Whether the end tag of name starts at i ("</name" and then white space, "/" or ">").
bool PageTokenizer::EndTagOf(std::size_t i, std::string_view name) const
{
    // The name must be lower case; page bytes are lowered one by one, so "</STYLE >" matches
    // "style". The size check keeps the loop in range.
    if (At(i) != '<' || At(i + 1) != '/' || i + 2 + name.size() > size)
        return false;
    for (std::size_t k = 0; k < name.size(); ++k) {
        if (Lower(data[i + 2 + k]) != name[k])
            return false;
    }
    // At the end of the page At gives NUL, which is none of the three allowed characters, so a
    // page ending in "</style" does not end the element there, and "</styles>" never does.
    const char after = At(i + 2 + name.size());
    return IsSpace(after) || after == '/' || after == '>';
}

// Returns the index of the end tag's '<', leaving the end tag for Next to read as an EndTag. With
// no end tag, it returns size.
std::size_t PageTokenizer::RawTextEnd(std::size_t from, std::string_view name) const
{
    for (std::size_t i = from; i < size; ++i) {
        const void* next = std::memchr(data + i, '<', size - i);
        if (!next)
            return size;
        // Jumps to each '<' in turn; the loop's increment then moves past it, so the scan stays
        // linear.
        i = std::size_t(static_cast<const char*>(next) - data);
        if (EndTagOf(i, name))
            return i;
    }
    return size;
}

// The end of a script's text: "<!--" escapes it, and "<script" inside the escaped part
// escapes it once more, so that "</script>" there does not end the script.
std::size_t PageTokenizer::ScriptEnd(std::size_t from) const
{
    enum class State
    {
        Plain,
        Escaped,
        DoubleEscaped
    } state = State::Plain;
    static constexpr std::string_view Script = "script";
    for (std::size_t i = from; i < size; ++i) {
        const char c = data[i];
        // "-->" ends either kind of escape, as it does in the tokenizer's escaped script states.
        if (c == '-' && state != State::Plain && At(i + 1) == '-' && At(i + 2) == '>') {
            state = State::Plain;
            i += 2;
        } else if (c != '<') {
            continue;
        } else if (state == State::Plain) {
            if (EndTagOf(i, Script))
                return i;
            if (At(i + 1) == '!' && At(i + 2) == '-' && At(i + 3) == '-') {
                state = State::Escaped;
                i += 3;
                // "<!-->" and "<!--->" end the escape as they begin it.
                if (At(i + 1) == '>')
                    state = State::Plain, i += 1;
                else if (At(i + 1) == '-' && At(i + 2) == '>')
                    state = State::Plain, i += 2;
            }
        } else if (state == State::Escaped) {
            // In the escaped part, "</script" still ends the script; only "<script" followed by
            // white space, '/' or '>' moves one level deeper.
            if (EndTagOf(i, Script))
                return i;
            const char after = At(i + 1 + Script.size());
            // The bound keeps all six letters and the character after them inside the page.
            bool opens =
                i + 1 + Script.size() < size && (IsSpace(after) || after == '/' || after == '>');
            for (std::size_t k = 0; opens && k < Script.size(); ++k)
                opens = Lower(data[i + 1 + k]) == Script[k];
            if (opens)
                state = State::DoubleEscaped;
        } else if (EndTagOf(i, Script)) {
            state = State::Escaped;
        }
    }
    return size;
}

// To be called right after the start tag's token. The cursor moves to the '<' of the element's end
// tag, or to the end of the page for PlainText, after which no tag is recognized.
void PageTokenizer::ReadContentAs(Content content, std::string_view element)
{
    std::size_t end = at;
    switch (content) {
    case Content::Markup:
        return;
    case Content::RawText:
        end = RawTextEnd(at, element);
        break;
    case Content::Script:
        end = ScriptEnd(at);
        break;
    case Content::PlainText:
        end = size;
        break;
    }
    // Empty content, as in "<title></title>", gives no text token.
    pendingText = end > at;
    at = end;
}

PageTokenizer::Token PageTokenizer::Next()
{
    // Content passed over by ReadContentAs comes out first, as one non-blank text.
    if (pendingText) {
        pendingText = false;
        return {Kind::Text, {}, false};
    }
    while (at < size) {
        if (data[at] != '<') {
            const void* next = std::memchr(data + at, '<', size - at);
            const std::size_t end =
                next ? std::size_t(static_cast<const char*>(next) - data) : size;
            // For "  x" blank is false and spaceFirst is true. For "   " blank is true and
            // spaceFirst is false. The run is never empty, since data[at] is not '<'.
            bool blank = true;
            for (std::size_t i = at; i < end && blank; ++i)
                blank = IsSpace(data[i]);
            const bool spaceFirst = !blank && IsSpace(data[at]);
            at = end;
            return {Kind::Text, {}, blank, spaceFirst};
        }
        const char c = At(at + 1);
        if (IsLetter(c)) {
            std::size_t i = at + 1;
            const std::string_view tag = ReadName(i);
            SkipAttributes(i);
            at = i;
            return {Kind::StartTag, tag, false};
        }
        if (c == '/' && IsLetter(At(at + 2))) {
            std::size_t i = at + 2;
            const std::string_view tag = ReadName(i);
            SkipAttributes(i);
            at = i;
            return {Kind::EndTag, tag, false};
        }
        // Makes no token at all; the loop goes on to what follows.
        if (c == '/' && At(at + 2) == '>') {
            at += 3; // "</>" is dropped
            continue;
        }
        if (c == '!' && At(at + 2) == '-' && At(at + 3) == '-') {
            at = CommentEnd(at + 4);
            return {Kind::Other, {}, false};
        }
        // Covers "<!", "<?", and "</" followed by something other than a letter or '>'. A "</"
        // that is the last two bytes of the page falls through and becomes text.
        if (c == '!' || c == '?' || (c == '/' && at + 2 < size)) {
            // A doctype, or a bogus comment up to the next ">".
            const void* end = std::memchr(data + at, '>', size - at);
            at = end ? std::size_t(static_cast<const char*>(end) - data) + 1 : size;
            return {Kind::Other, {}, false};
        }
        // A "<" that is text, with whatever text follows it.
        const void* next = at + 1 < size ? std::memchr(data + at + 1, '<', size - at - 1) : nullptr;
        at = next ? std::size_t(static_cast<const char*>(next) - data) : size;
        return {Kind::Text, {}, false};
    }
    // Once at reaches size, every call returns a Kind::End token.
    return {};
}
