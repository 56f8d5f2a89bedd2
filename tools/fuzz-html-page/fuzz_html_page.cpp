// fuzz-html-page: parses arbitrary bytes as a page and reads it as the download does (the
// body's text and mark-up, rows, cells, anchors and their links). With the top bit of the
// first byte set, the rest of the input is repeated up to 1 MiB, so that deep and wide
// pages are reached from a short input: a crash, a stack overflow or a time-out is a finding.
#include "lotw/HtmlDocument.h"
#include "lotw/HtmlElementList.h"

#include <QByteArray>
#include <QUrl>

#include <cstdint>
#include <exception>

namespace {

constexpr qsizetype RepeatedBytes = 1024 * 1024;
constexpr int RepeatsPerStep = 200;
constexpr qsizetype HeadingLength = 14; // "Worked Station"

QByteArray Page(const uint8_t* data, size_t size)
{
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (!(data[0] & 0x80) || rest.isEmpty())
        return rest;
    const qsizetype times =
        qMin<qsizetype>((data[0] & 0x7f) * RepeatsPerStep + 1, RepeatedBytes / rest.size());
    return rest.repeated(times);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QUrl address(QStringLiteral("https://lotw.example/lotwuser/accountcredits"));
    try {
        const auto document = HtmlDocument::Parse(Page(data, size), "text/html", address);
        const HtmlElement body = document->body();
        (void)body.innerText();
        (void)body.innerHTML();
        // As the download reads a detail page: each row's text up to the heading's length,
        // and the cells of the rows that hold three.
        const HtmlElementList rows = body.getElementsByTagName(QStringLiteral("TR"));
        for (int i = 0; i < rows.length(); ++i) {
            (void)rows.item(i).innerTextOfAtMost(HeadingLength);
            if (rows.item(i).countElementsByTagName(QStringLiteral("TD"), 3) != 3)
                continue;
            const HtmlElementList cells = rows.item(i).getElementsByTagName(QStringLiteral("TD"));
            (void)cells.item(0).innerText();
            (void)cells.item(2).innerText();
        }
        // As it reads a credit list: each anchor's mark-up and link.
        const HtmlElementList anchors = document->getElementsByTagName(QStringLiteral("A"));
        for (int i = 0; i < anchors.length(); ++i) {
            (void)anchors.item(i).innerHTML();
            (void)anchors.item(i).href();
        }
    } catch (const std::exception&) {
        // A page refused for its shape, or one the parser gave up on: a failed load.
    }
    return 0;
}
