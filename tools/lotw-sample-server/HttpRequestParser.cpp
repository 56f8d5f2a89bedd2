/*
 * Cuts one request at a time off the front of the connection's buffer. It waits for the blank line
 * that ends the head, then splits the request line and the header lines, then waits until
 * Content-Length body bytes have arrived. A malformed head, a bad length or any Transfer-Encoding
 * sets failed for good.
 */
#include "HttpRequestParser.h"

namespace {
constexpr qsizetype MaxHeaderBytes = 64 * 1024;
constexpr qsizetype MaxBodyBytes = 1024 * 1024;
} // namespace

std::optional<HttpRequest> HttpRequestParser::Next()
{
    if (failed)
        return std::nullopt;
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        // Without a head end, the connection is marked failed only when more than MaxHeaderBytes
        // are waiting; otherwise the parser waits for more bytes.
        failed = buffer.size() > MaxHeaderBytes;
        return std::nullopt;
    }
    const QByteArrayList lines = buffer.left(headerEnd).split('\n');
    const QByteArrayList requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
        failed = true;
        return std::nullopt;
    }
    HttpRequest request;
    request.Method = requestLine[0];
    request.Target = requestLine[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            failed = true;
            return std::nullopt;
        }
        request.Headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    bool ok = true;
    const QByteArray lengthText = request.Header("Content-Length");
    const qsizetype length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
    if (!ok || length < 0 || length > MaxBodyBytes ||
        !request.Header("Transfer-Encoding").isEmpty()) {
        failed = true;
        return std::nullopt;
    }
    const qsizetype bodyStart = headerEnd + 4;
    if (buffer.size() - bodyStart < length)
        return std::nullopt;
    request.Body = buffer.mid(bodyStart, length);
    // Removing this request leaves any pipelined next request at the front of the buffer for the
    // next call.
    buffer.remove(0, bodyStart + length);
    return request;
}
