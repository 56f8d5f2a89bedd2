// fuzz-http-answer: feeds the HTTP answer reader arbitrary bytes, once whole and once in
// pieces whose sizes the input's first byte picks, and stops on any difference between the
// two readings: the reader must not depend on how the network cuts an answer. It also stops
// when the reader holds more than its limits allow; with the top bit of the first byte set,
// an answer whose body is still open is fed on with filler past the body limit, which must
// fail it.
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

// What a reader may hold at most: the body, one line of the head and what the containers
// round up to.
constexpr qsizetype MostBuffered =
    2 * (HttpResponseReader::LargestBody + HttpResponseReader::LongestHead);
constexpr qsizetype FillerPiece = 1024 * 1024;

void CheckLimits(const HttpResponseReader& reader)
{
    if (reader.BufferedBytes() > MostBuffered || reader.Body().size() > HttpResponseReader::LargestBody)
        std::abort();
}

// Feeds filler into a body still open until the reader fails on its limit.
void FeedPastTheLimit(HttpResponseReader& reader)
{
    const QByteArray filler(FillerPiece, 'x');
    for (qint64 fed = 0; fed <= HttpResponseReader::LargestBody + FillerPiece; fed += FillerPiece) {
        if (reader.Complete() || !reader.Error().isEmpty())
            return;
        reader.Feed(filler);
        CheckLimits(reader);
    }
    // Chunk lines of filler are malformed; a body of known or unknown length is over the limit.
    if (reader.Error().isEmpty() && !reader.Complete())
        std::abort();
}

Reading Read(const char* data, qsizetype size, qsizetype piece, bool closed, bool pastLimit = false)
{
    HttpResponseReader reader;
    Reading reading;
    for (qsizetype at = 0; at < size && reading.used == at;) {
        const qsizetype n = qMin(piece, size - at);
        const qsizetype taken = reader.Feed(data + at, n);
        if (taken < 0 || taken > n)
            std::abort();
        CheckLimits(reader);
        reading.used += taken;
        at += n;
    }
    if (pastLimit && reader.HeadComplete() && reading.used == size)
        FeedPastTheLimit(reader);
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
    if (data[0] & 0x80)
        Read(text, length, length > 0 ? length : 1, false, true);
    // A malformed answer may be found at another point, but never differently otherwise.
    if (whole.failed != pieces.failed || whole.complete != pieces.complete)
        std::abort();
    if (whole.complete &&
        (whole.used != pieces.used || whole.status != pieces.status ||
         whole.reason != pieces.reason || whole.body != pieces.body || whole.keeps != pieces.keeps))
        std::abort();
    return 0;
}
