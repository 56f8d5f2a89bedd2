// fuzz-html-shape: the shape check before parsing against the parser itself. Every input is
// a page (with the top bit of the first byte set, the rest repeated, as fuzz-html-page does);
// unless the check refuses it, gumbo parses it and the tree it builds may be no deeper than
// the check counted, nor hold more nodes. A larger tree is a finding (a trap).
#include "lotw/PageShapeScan.h"
#include "TreeShape.h"

#include <QByteArray>
#include <QString>

#include <gumbo.h>

#include <cstdint>
#include <cstdio>

namespace {

constexpr qsizetype RepeatedBytes = 256 * 1024;
constexpr int RepeatsPerStep = 50;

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
    // The text as the document model gives it to the check and the parser: valid UTF-8.
    const QByteArray utf8 = QString::fromUtf8(Page(data, size)).toUtf8();
    const PageShapeScan::Shape counted =
        PageShapeScan::Measure(utf8.constData(), std::size_t(utf8.size()));
    if (!counted.refused.isEmpty())
        return 0;
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* output = gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size()));
    const TreeShape built = MeasureTree(output->document);
    if (built.depth > counted.depth) {
        std::fprintf(stderr, "the tree is %d levels deep, the check counted %d\n", built.depth,
                     counted.depth);
        __builtin_trap();
    }
    if (built.nodes > counted.nodes) {
        std::fprintf(stderr, "the tree has %zu nodes, the check counted %zu\n", built.nodes,
                     counted.nodes);
        __builtin_trap();
    }
    if (built.depth < 2000) // gumbo frees its tree recursively
        gumbo_destroy_output(&options, output);
    return 0;
}
