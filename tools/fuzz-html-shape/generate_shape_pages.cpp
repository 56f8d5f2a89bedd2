// generate-shape-pages: small random pages of the tags whose rules the shape check follows
// (tables and their stray parts, cells, select, scopes, formatting elements, blocks, end tags
// that match nothing), each read once and repeated, compared with the tree gumbo builds.
// Prints every page whose tree is deeper or larger than the check counted, as a C string,
// and exits 1 if there was one. No network; the number of pages is bounded.
// Run: build/tools/fuzz-html-shape/generate-shape-pages [pages [seed]]
//  or: build/tools/fuzz-html-shape/generate-shape-pages --page TEXT [times] (both figures)
#include "lotw/PageShapeScan.h"
#include "TreeShape.h"

#include <QByteArray>
#include <QString>

#include <gumbo.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>
#include <vector>

namespace {

constexpr long MostPages = 10000000;
constexpr int MostPieces = 14;
constexpr int Repeats = 60;
constexpr int MostRepeats = 10000;

const char* const Pieces[] = {
    "<table>", "</table>", "<tr>", "</tr>", "<td>", "</td>", "<th>", "<caption>", "</caption>",
    "<tbody>", "</tbody>", "<colgroup>", "<col>", "<select>", "</select>", "<option>",
    "<optgroup>", "<b>", "</b>", "<i>", "</i>", "<u>", "</u>", "<s>", "</s>", "<a>", "</a>",
    "<font>", "</font>", "<strong>", "</strong>", "<em>", "<nobr>", "</nobr>", "<div>", "</div>",
    "<p>", "</p>", "<h1>", "</h1>", "<span>", "</span>", "<applet>", "</applet>", "<marquee>",
    "</marquee>", "<object>", "</object>", "<form>", "</form>", "<li>", "<ul>", "</ul>",
    "<button>", "</button>", "<br>", "</br>", "<input>", "<textarea>", "</>", "</x>", "<x>",
    "t", " ", ">", "<", "</etdiv>", "<pre>", "</body>", "<hr>", "<dd>", "<center>", "</center>",
    "<head>", "</head>", "<title>t</title>", "<thead>", "<tfoot>", "</th>", "<big>", "<code>",
    "</code>", "<tt>", "<li>", "</li>", "<dl>", "<dt>", "</option>", "</optgroup>", "<b id=1>",
    "<a id=2>", "<textarea>", "</textarea>", "<script>s</script>", "<img>", "</p>t", "<main>",
    "<address>", "</address>", "<listing>", "<xmp>x</xmp>", "<ol>", "<!---->", "<caption>t",
};

std::string Escaped(const QByteArray& page)
{
    std::string out;
    for (const char c : page) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// Whether the check counts fewer levels or nodes than the tree; prints it if so.
bool UnderCounts(const QByteArray& page, int times, bool print = true, bool always = false)
{
    const QByteArray text = page.repeated(times);
    const PageShapeScan::Shape counted =
        PageShapeScan::Measure(text.constData(), std::size_t(text.size()));
    if (!counted.refused.isEmpty())
        return false;
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* output = gumbo_parse_with_options(&options, text.constData(), size_t(text.size()));
    const TreeShape built = MeasureTree(output->document);
    gumbo_destroy_output(&options, output);
    const bool under = built.depth > counted.depth || built.nodes > counted.nodes;
    if (print && (under || always))
        std::printf("\"%s\" x%d: tree %d levels %zu nodes, counted %d levels %zu nodes\n",
                Escaped(page).c_str(), times, built.depth, built.nodes, counted.depth,
                counted.nodes);
    return under;
}

QByteArray Joined(const std::vector<std::size_t>& pieces)
{
    QByteArray page;
    for (const std::size_t piece : pieces)
        page += Pieces[piece];
    return page;
}

// The page with every piece left out that it under-counts without, one at a time.
std::vector<std::size_t> Shortened(std::vector<std::size_t> pieces, int times)
{
    for (std::size_t i = pieces.size(); i-- > 0;) {
        std::vector<std::size_t> shorter = pieces;
        shorter.erase(shorter.begin() + long(i));
        if (!shorter.empty() && UnderCounts(Joined(shorter), times, false))
            pieces = shorter;
    }
    return pieces;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string_view(argv[1]) == "--page")
        return UnderCounts(argv[2], argc > 3 ? std::clamp(std::atoi(argv[3]), 1, MostRepeats) : 1,
                           true, true)
                   ? 1
                   : 0;
    const long pages = argc > 1 ? std::clamp(std::atol(argv[1]), 0L, MostPages) : 20000;
    std::mt19937 random(argc > 2 ? unsigned(std::atol(argv[2])) : 1u);
    std::uniform_int_distribution<int> pieceCount(1, MostPieces);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(Pieces) - 1);
    long findings = 0;
    for (long n = 0; n < pages; ++n) {
        std::vector<std::size_t> pieces;
        for (int i = pieceCount(random); i > 0; --i)
            pieces.push_back(piece(random));
        for (const int times : {1, Repeats}) {
            if (UnderCounts(Joined(pieces), times, false)) {
                UnderCounts(Joined(Shortened(pieces, times)), times);
                ++findings;
                break;
            }
        }
    }
    std::printf("%ld of %ld pages under-counted\n", findings, pages);
    return findings > 0 ? 1 : 0;
}
