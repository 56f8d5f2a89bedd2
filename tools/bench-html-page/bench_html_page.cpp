// Reading a page as the download reads one (parse, the body's text and mark-up, the rows and
// their cells and texts, the anchors with their mark-up and links, the title), for generated
// pages of the shapes that cost the most: table cells and rows outside a table, bogus end
// tags, flat pages of many nodes (the most nodes per byte: paragraphs of one letter) and pages
// nested as deeply as the check allows (the most costly: the shortest end tags that close
// nothing), each from 1 MiB up to the limits of a page. The figure to read is s_per_MiB.

#include "lotw/HtmlDocument.h"
#include "lotw/HtmlElementList.h"

#include <QByteArray>
#include <QFile>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <functional>

namespace {

constexpr qsizetype MiB = 1024 * 1024;
constexpr qsizetype HeadingLength = 14; // "Worked Station"

// The look-ups of the download: login text, credit list, detail rows, refusal checks.
void ReadAsDownload(const HtmlDocument& document)
{
    const HtmlElement body = document.body();
    benchmark::DoNotOptimize(body.innerText());
    benchmark::DoNotOptimize(body.innerHTML());
    benchmark::DoNotOptimize(body.textNodesHold(u'!'));
    const HtmlElementList titles = document.getElementsByTagName(QStringLiteral("TITLE"));
    if (titles.length() > 0)
        benchmark::DoNotOptimize(titles.item(0).innerText());
    const HtmlElementList anchors = document.getElementsByTagName(QStringLiteral("A"));
    for (int i = 0; i < anchors.length(); ++i) {
        benchmark::DoNotOptimize(anchors.item(i).innerHTML());
        benchmark::DoNotOptimize(anchors.item(i).href());
    }
    const HtmlElementList rows = body.getElementsByTagName(QStringLiteral("TR"));
    for (int i = 0; i < rows.length(); ++i) {
        benchmark::DoNotOptimize(rows.item(i).innerTextOfAtMost(HeadingLength));
        if (rows.item(i).countElementsByTagName(QStringLiteral("TD"), 3) != 3)
            continue;
        const HtmlElementList cells = rows.item(i).getElementsByTagName(QStringLiteral("TD"));
        if (cells.length() == 3) {
            benchmark::DoNotOptimize(cells.item(0).innerText());
            benchmark::DoNotOptimize(cells.item(2).innerText());
        }
    }
}

QByteArray Repeated(const QByteArray& head, const QByteArray& unit, const QByteArray& tail,
                    qsizetype size)
{
    QByteArray page = head;
    page.reserve(size + tail.size());
    while (page.size() + unit.size() + tail.size() <= size)
        page += unit;
    return page + tail;
}

struct Shape
{
    const char* name;
    std::function<QByteArray(qsizetype)> make;
};

const QByteArray Deep = QByteArray("<div>").repeated(490);

const Shape Shapes[] = {
    {"stray_cells", [](qsizetype size) { return Repeated("\x80", "<td><div>", "", size); }},
    {"stray_cells_closed",
     [](qsizetype size) { return Repeated("\x80", "<td><div>x</div><tr>", "", size); }},
    {"bogus_end_tags", [](qsizetype size) { return Repeated("", "</<tr><div>", "", size); }},
    {"flat_rows",
     [](qsizetype size) {
         return Repeated("<table>", "<tr><td>Worked Station</td><td>=</td><td>W1AW</td></tr>",
                         "</table>", size);
     }},
    {"flat_anchors",
     [](qsizetype size) { return Repeated("<table>", "<a href=q?n=1><b>1</b></a>", "", size); }},
    {"flat_text", [](qsizetype size) { return Repeated("", "<b>x</b> <i>y</i>\n", "", size); }},
    {"deep_text", [](qsizetype size) { return Repeated(Deep, "<b>x</b> y ", "", size); }},
    {"deep_rows",
     [](qsizetype size) {
         return Repeated(QByteArray("<table><tr><td>").repeated(120),
                         "<table><tr><td>a</td><td>b</td><td>c</td></tr></table>", "", size);
     }},
    {"flat_paragraphs", [](qsizetype size) { return Repeated("", "<p>x", "", size); }},
    {"deep_end_tags",
     [](qsizetype size) {
         return Repeated(QByteArray("<span>").repeated(490), "</div></x>", "", size);
     }},
    {"deep_short_end_tags",
     [](qsizetype size) { return Repeated(QByteArray("<span>").repeated(490), "</x>", "", size); }},
    {"deep_rows_spans",
     [](qsizetype size) {
         return Repeated(QByteArray("<table><tr><th>").repeated(120), "<span></span>", "", size);
     }},
};

void ReadBytes(benchmark::State& state, const QByteArray& page)
{
    const QUrl address(QStringLiteral("https://lotw.example/lotwuser/qsodetail?qso=1"));
    bool refused = false;
    for (auto _ : state) {
        try {
            const auto document = HtmlDocument::Parse(page, "text/html", address);
            ReadAsDownload(*document);
        } catch (const std::exception&) {
            refused = true;
        }
    }
    state.SetLabel(refused ? "refused" : "read");
    state.counters["s_per_MiB"] = benchmark::Counter(double(page.size()) / MiB,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void ReadPage(benchmark::State& state, const Shape& shape)
{
    ReadBytes(state, shape.make(state.range(0) * MiB));
}

} // namespace

// Files named after the options are read too, each as a page of its own (a finding of
// fuzz-html-page, say).
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
            return 1;
        }
        benchmark::RegisterBenchmark(argv[i], ReadBytes, file.readAll())
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    for (const Shape& shape : Shapes) {
        benchmark::RegisterBenchmark(shape.name, ReadPage, shape)
            ->Arg(1)
            ->Arg(4)
            ->Arg(16)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
