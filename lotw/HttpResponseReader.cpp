/*
 * Parses an HTTP/1.x answer incrementally: Feed takes each arriving block of bytes and advances a
 * state machine from the status line through the header fields to a body read by Content-Length,
 * in chunks, or until the connection closes. A line split across calls is gathered in pending.
 * Limits on line length, head size, header count, interim answers and body size fail the answer
 * with an error text. The caller feeds bytes in order until Done or Failed, calls ConnectionClosed
 * when the peer closes, and then asks KeepsConnection whether the connection may be reused.
 */
#include "lotw/HttpResponseReader.h"

#include <cstring>

namespace {

// A line longer than this is no HTTP answer a web site sends.
constexpr qsizetype LongestLine = 64 * 1024;
// Counted per head: an interim answer clears the fields, so each head gets its own allowance.
constexpr int MostHeaderFields = 500;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t';
}

bool HasToken(const QByteArray& list, const char* token)
{
    // Whole comma-separated tokens are matched, so "Keep-Alive, Upgrade" holds keep-alive but
    // "closed" does not hold close.
    for (const QByteArray& part : list.split(','))
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QByteArray HttpResponseReader::Header(const QByteArray& name) const
{
    // Repeated fields are joined with ", " in the order they arrived.
    return HeaderValues(name).join(", ");
}

QByteArrayList HttpResponseReader::HeaderValues(const QByteArray& name) const
{
    QByteArrayList values;
    for (const auto& field : headers)
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            values << field.second;
    return values;
}

bool HttpResponseReader::KeepsConnection() const
{
    // A body read until close, or a failed answer, leaves the connection unusable.
    if (untilClose || state == State::Failed)
        return false;
    const QByteArray connection = Header("Connection");
    if (HasToken(connection, "close"))
        return false;
    // HTTP/1.1 keeps the connection by default; HTTP/1.0 keeps it only with Connection:
    // keep-alive.
    return httpMinor >= 1 || HasToken(connection, "keep-alive");
}

void HttpResponseReader::Fail(const QString& why)
{
    state = State::Failed;
    error = why;
}

bool HttpResponseReader::TakeLine(const char* data, qsizetype size, qsizetype& at, QByteArray& line)
{
    // The line end is searched for in the new bytes only; a line split across Feed calls is
    // gathered in pending.
    const char* end = static_cast<const char*>(memchr(data + at, '\n', size_t(size - at)));
    const qsizetype stop = end ? end - data : size;
    // The limit covers the gathered part and the new part together, so a 70 KiB line fails even
    // when it arrives in small pieces.
    if (pending.size() + (stop - at) > LongestLine) {
        Fail(QStringLiteral("malformed answer: a line is too long"));
        return false;
    }
    pending.append(data + at, stop - at);
    at = end ? stop + 1 : size;
    // Without a line end, all the bytes are consumed and the line waits for the next call.
    if (!end)
        return false;
    line = pending;
    pending.clear();
    // Both CRLF and a bare LF end a line.
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}

// A line of the head: the head as a whole stays within its limit.
bool HttpResponseReader::TakeHeadLine(const char* data, qsizetype size, qsizetype& at,
                                      QByteArray& line)
{
    const qsizetype before = at;
    const bool taken = TakeLine(data, size, at, line);
    // Every consumed byte, line ends included, counts against LongestHead across all the lines of
    // the head.
    headBytes += at - before;
    // The state check keeps the message of a failure TakeLine has already reported.
    if (state != State::Failed && headBytes > LongestHead) {
        Fail(QStringLiteral("malformed answer: the head is larger than %1 KiB")
                 .arg(LongestHead / 1024));
        return false;
    }
    return taken;
}

// Whether the body may grow by more bytes; fails the answer when not.
bool HttpResponseReader::BodyFits(qint64 more)
{
    // Compared by subtraction, so an announced size near the qint64 limit cannot overflow the sum.
    if (more <= LargestBody - body.size())
        return true;
    Fail(QStringLiteral("the page is larger than %1 MiB").arg(LargestBody / (1024 * 1024)));
    return false;
}

bool HttpResponseReader::ReadStatusLine(const QByteArray& line)
{
    // HTTP/1.1 200 OK (the reason phrase may be empty, and the space before it missing)
    if (line.size() < 12 || !line.startsWith("HTTP/1.") || line[8] != ' ' ||
        (line.size() > 12 && line[12] != ' ')) {
        Fail(QStringLiteral("malformed answer: no HTTP status line"));
        return false;
    }
    // Only the minor digit is kept: "HTTP/1.0" gives 0 and "HTTP/1.1" gives 1, which
    // KeepsConnection reads.
    httpMinor = line[7] - '0';
    bool ok = false;
    status = line.mid(9, 3).toInt(&ok);
    if (!ok || status < 100 || line[9] < '1' || line[9] > '9') {
        Fail(QStringLiteral("malformed answer: no HTTP status line"));
        return false;
    }
    // The reason starts after the space at 12; a status line of exactly 12 characters gives an
    // empty reason.
    reason = line.mid(13).trimmed();
    return true;
}

void HttpResponseReader::HeadEnded()
{
    if (status < 200) { // an interim answer (100 Continue): the real one follows
        if (++interimAnswers > MostInterimAnswers) {
            Fail(QStringLiteral("malformed answer: more than %1 interim answers")
                     .arg(MostInterimAnswers));
            return;
        }
        // The next head starts afresh, so the fields of a 100 Continue never mix with those of the
        // final answer.
        headBytes = 0;
        status = 0;
        reason.clear();
        headers.clear();
        state = State::StatusLine;
        return;
    }
    headDone = true;
    if (status == 204 || status == 304) { // no body, whatever the headers say
        state = State::Done;
        return;
    }
    // Chunked transfer takes precedence, and any Content-Length is then ignored.
    if (HasToken(Header("Transfer-Encoding"), "chunked")) {
        state = State::ChunkSize;
        return;
    }
    const QByteArrayList lengths = HeaderValues("Content-Length");
    // With neither header, the body runs until the connection closes, and the connection cannot be
    // kept.
    if (lengths.isEmpty()) {
        state = State::BodyToClose;
        untilClose = true;
        return;
    }
    bool ok = false;
    const qint64 length = lengths.first().trimmed().toLongLong(&ok);
    // Repeated Content-Length fields must all agree: 10 and 10 pass, 10 and 12 fail.
    for (const QByteArray& other : lengths)
        ok = ok && other.trimmed() == lengths.first().trimmed();
    if (!ok || length < 0) {
        Fail(QStringLiteral("malformed answer: bad Content-Length"));
        return;
    }
    // An announced length over the limit fails before any byte of the body is read.
    if (!BodyFits(length))
        return;
    remaining = length;
    state = length > 0 ? State::Body : State::Done;
}

void HttpResponseReader::ReadChunkSize(const QByteArray& line)
{
    const qsizetype extension = line.indexOf(';');
    const QByteArray digits = (extension < 0 ? line : line.left(extension)).trimmed();
    // At most 15 hex digits, which fit a qint64; an empty size fails, and "1a;name=v" gives 26.
    bool ok = digits.size() > 0 && digits.size() <= 15;
    const qint64 size = ok ? digits.toLongLong(&ok, 16) : 0;
    if (!ok || size < 0) {
        Fail(QStringLiteral("malformed answer: bad chunk size"));
        return;
    }
    if (!BodyFits(size))
        return;
    remaining = size;
    // A zero-size chunk is the last one, and the trailer follows it.
    state = size > 0 ? State::ChunkData : State::Trailer;
}

qsizetype HttpResponseReader::Feed(const char* data, qsizetype size)
{
    qsizetype at = 0;
    if (size > 0)
        started = true;
    QByteArray line;
    // The loop ends when the bytes run out or the answer is complete or failed, so bytes after the
    // answer are left unconsumed and the return value tells how many were used.
    while (at < size && state != State::Done && state != State::Failed) {
        switch (state) {
        case State::StatusLine:
            if (!TakeHeadLine(data, size, at, line))
                break;
            if (line.isEmpty() && status == 0 && headers.isEmpty())
                break; // a stray line end before the answer
            if (ReadStatusLine(line))
                state = State::HeaderLine;
            break;
        case State::HeaderLine: {
            if (!TakeHeadLine(data, size, at, line))
                break;
            if (line.isEmpty()) {
                HeadEnded();
                break;
            }
            // A line starting with a space or tab continues the previous field and is joined to it
            // with one space.
            if (IsSpace(line[0]) && !headers.isEmpty()) { // a folded continuation line
                headers.last().second += ' ' + line.trimmed();
                break;
            }
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0 || headers.size() >= MostHeaderFields) {
                Fail(QStringLiteral("malformed answer: bad header field"));
                break;
            }
            headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            break;
        }
        case State::Body:
        case State::ChunkData: {
            // No more is taken than the chunk or the declared length needs; the rest of the block
            // stays for the next state.
            const qsizetype take = qsizetype(qMin<qint64>(remaining, size - at));
            body.append(data + at, take);
            at += take;
            remaining -= take;
            if (remaining == 0)
                state = state == State::Body ? State::Done : State::ChunkDataEnd;
            break;
        }
        case State::BodyToClose:
            if (!BodyFits(size - at))
                break;
            body.append(data + at, size - at);
            at = size;
            break;
        // Each chunk's data must be followed by an empty line.
        case State::ChunkDataEnd:
            if (!TakeLine(data, size, at, line))
                break;
            if (!line.isEmpty())
                Fail(QStringLiteral("malformed answer: bad chunk end"));
            else
                state = State::ChunkSize;
            break;
        case State::ChunkSize:
            if (TakeLine(data, size, at, line))
                ReadChunkSize(line);
            break;
        case State::Trailer:
            // Trailer fields are read and dropped until the empty line, counting toward the same
            // head limit.
            if (TakeHeadLine(data, size, at, line) && line.isEmpty())
                state = State::Done;
            break;
        case State::Done:
        case State::Failed:
            break;
        }
    }
    return at;
}

void HttpResponseReader::ConnectionClosed()
{
    // Only a body that runs until the close is completed by it; any other unfinished state stays
    // as it is.
    if (state == State::BodyToClose)
        state = State::Done;
}
