/*
 * Maps charset labels to Windows code pages through a fixed table and decodes with
 * MultiByteToWideChar. CodePageOf is the one lookup that both Known and Decode use, so a label
 * counts as known only when the table lists it and the system reports its code page as valid.
 */
#include "lotw/NamedCharset.h"

#include <windows.h>

#include <iterator>

namespace {

struct CodePageLabel
{
    const char* Label;
    UINT CodePage;
};

// The charset labels of web pages and the Windows code pages they name (the labels of the
// encoding standard that browsers follow, and the common names beside them).
constexpr CodePageLabel Labels[] = {
    {"iso-8859-2", 28592},
    {"iso8859-2", 28592},
    {"latin2", 28592},
    {"l2", 28592},
    {"iso-8859-3", 28593},
    {"iso8859-3", 28593},
    {"latin3", 28593},
    {"l3", 28593},
    {"iso-8859-4", 28594},
    {"iso8859-4", 28594},
    {"latin4", 28594},
    {"l4", 28594},
    {"iso-8859-5", 28595},
    {"iso8859-5", 28595},
    {"cyrillic", 28595},
    {"iso-8859-6", 28596},
    {"iso8859-6", 28596},
    {"arabic", 28596},
    {"iso-8859-7", 28597},
    {"iso8859-7", 28597},
    {"greek", 28597},
    {"iso-8859-8", 28598},
    {"iso8859-8", 28598},
    {"hebrew", 28598},
    {"iso-8859-8-i", 38598},
    {"iso-8859-9", 28599},
    {"iso8859-9", 28599},
    {"latin5", 28599},
    {"iso-8859-13", 28603},
    {"iso8859-13", 28603},
    {"iso-8859-15", 28605},
    {"iso8859-15", 28605},
    {"latin9", 28605},
    {"windows-1250", 1250},
    {"cp1250", 1250},
    {"windows-1251", 1251},
    {"cp1251", 1251},
    {"windows-1253", 1253},
    {"cp1253", 1253},
    {"windows-1254", 1254},
    {"cp1254", 1254},
    {"windows-1255", 1255},
    {"cp1255", 1255},
    {"windows-1256", 1256},
    {"cp1256", 1256},
    {"windows-1257", 1257},
    {"cp1257", 1257},
    {"windows-1258", 1258},
    {"cp1258", 1258},
    {"windows-874", 874},
    {"tis-620", 874},
    {"ibm866", 866},
    {"cp866", 866},
    {"koi8-r", 20866},
    {"koi8", 20866},
    {"koi8-u", 21866},
    {"macintosh", 10000},
    {"mac", 10000},
    {"shift_jis", 932},
    {"shift-jis", 932},
    {"sjis", 932},
    {"windows-31j", 932},
    {"euc-jp", 20932},
    {"iso-2022-jp", 50220},
    {"gbk", 936},
    {"gb2312", 936},
    {"gb18030", 54936},
    {"big5", 950},
    {"big5-hkscs", 950},
    {"euc-kr", 949},
    {"ks_c_5601-1987", 949},
};

// A linear scan for the exact label, so the caller must pass it in lower case. It returns 0 both
// for a label missing from the table and for a code page that IsValidCodePage rejects, so callers
// need to check only for 0.
UINT CodePageOf(const QByteArray& label)
{
    for (const CodePageLabel& known : Labels)
        if (label == known.Label)
            return IsValidCodePage(known.CodePage) ? known.CodePage : 0;
    return 0;
}

} // namespace

namespace NamedCharset {

bool Known(const QByteArray& label)
{
    return CodePageOf(label) != 0;
}

QString Decode(const QByteArray& bytes, const QByteArray& label)
{
    const UINT codePage = CodePageOf(label);
    // Empty input returns a null string before MultiByteToWideChar is called, since that call
    // fails on a length of 0; a code page of 0 never reaches it.
    if (bytes.isEmpty() || codePage == 0)
        return QString();
    const int length = int(bytes.size());
    // The first call, with a null buffer, only measures: it returns the number of UTF-16 units
    // needed, or 0 on failure.
    const int size = MultiByteToWideChar(codePage, 0, bytes.constData(), length, nullptr, 0);
    if (size <= 0)
        return QString();
    // wchar_t is 16 bits on Windows, like QChar, so the second call writes straight into the
    // string's buffer of exactly that size.
    QString result(size, Qt::Uninitialized);
    MultiByteToWideChar(codePage, 0, bytes.constData(), length,
                        reinterpret_cast<wchar_t*>(result.data()), size);
    return result;
}

} // namespace NamedCharset
