// fuzz-http-answer: feeds the HTTP answer reader arbitrary bytes, once whole and once in
// pieces whose sizes the input's first byte picks, and stops on any difference between the
// two readings: the reader must not depend on how the network cuts an answer.
#include "lotw/HttpResponseReader.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct Reading
{
    qsizetype used = 0;
    bool complete = false;
    bool failed = false;
    int status = 0;
    QByteArray reason;
    QByteArray body;
    bool keeps = false;
};

Reading Read(const char* data, qsizetype size, qsizetype piece, bool closed)
{
    HttpResponseReader reader;
    Reading reading;
    for (qsizetype at = 0; at < size && reading.used == at;) {
        const qsizetype n = qMin(piece, size - at);
        const qsizetype taken = reader.Feed(data + at, n);
        if (taken < 0 || taken > n)
            std::abort();
        reading.used += taken;
        at += n;
    }
    if (closed)
        reader.ConnectionClosed();
    reading.complete = reader.Complete();
    reading.failed = !reader.Error().isEmpty();
    if (reading.complete && reading.failed)
        std::abort();
    if (reading.complete) {
        reading.status = reader.Status();
        reading.reason = reader.ReasonPhrase();
        reading.body = reader.Body();
        reading.keeps = reader.KeepsConnection();
    }
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype piece = 1 + (data[0] & 0x3f);
    const bool closed = data[0] & 0x40;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const qsizetype length = qsizetype(size - 1);
    const Reading whole = Read(text, length, length > 0 ? length : 1, closed);
    const Reading pieces = Read(text, length, piece, closed);
    // A malformed answer may be found at another point, but never differently otherwise.
    if (whole.failed != pieces.failed || whole.complete != pieces.complete)
        std::abort();
    if (whole.complete &&
        (whole.used != pieces.used || whole.status != pieces.status ||
         whole.reason != pieces.reason || whole.body != pieces.body || whole.keeps != pieces.keeps))
        std::abort();
    return 0;
}
