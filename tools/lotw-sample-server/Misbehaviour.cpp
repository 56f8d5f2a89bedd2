/*
 * Makes the server misbehave in two groups of kinds, and Known accepts a kind from either list.
 * Content kinds go through Changed, which edits the status, headers or body of an answer that is
 * then sent as usual. Wire kinds go through Send, which writes straight to the socket in broken
 * framing. The endless writes are paced by the socket's bytesWritten signal and the trickle by a
 * chain of single-shot timers, so neither blocks the event loop.
 */
#include "Misbehaviour.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace Misbehaviour {
namespace {

// What an endless answer writes at most before it gives up (far over any limit a client has).
constexpr qint64 EndlessBytes = 64LL * 1024 * 1024;
// WriteEndlessly waits until no more than four of these pieces, 256 KiB, are still queued before
// it writes another.
constexpr int EndlessPiece = 64 * 1024;
constexpr int TrickleMs = 500;
constexpr int InterimAnswers = 1000;
// Each "<table><tr><td>" is 15 bytes, so the deep prefix is 1,500,000 bytes of tables that are
// never closed.
constexpr int NestedTables = 100000;
constexpr int CookieBytes = 6 * 1024;
constexpr int ChunkBytes = 100;

const QByteArrayList ContentKinds = {"error-status", "links-away", "base-away", "deep",
                                     "line-breaks", "reason-control", "redirect-away",
                                     "huge-cookie"};
const QByteArrayList WireKinds = {"cut-length", "cut-chunk", "endless", "huge-length",
                                  "folded-headers", "trickle", "interim-flood"};

// The head ends after the last header line without the blank line that closes it, so each caller
// appends "\r\n" itself.
QByteArray Head(const HttpResponse& response, const QByteArray& framing)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.Status) + ' ' + response.Reason +
                      "\r\nContent-Type: text/html; charset=utf-8\r\n" + framing;
    for (const auto& header : response.Headers)
        head += header.first + ": " + header.second + "\r\n";
    return head;
}

// Writes piece after piece while the client reads, up to limit bytes, then closes.
void WriteEndlessly(QTcpSocket* socket, const QByteArray& start, const QByteArray& piece,
                    qint64 limit)
{
    socket->write(start);
    // written and more are shared because the lambda outlives this call; more holds the lambda's
    // own connection so that it can disconnect itself.
    auto written = std::make_shared<qint64>(start.size());
    auto more = std::make_shared<QMetaObject::Connection>();
    *more = QObject::connect(socket, &QTcpSocket::bytesWritten, socket,
                             [socket, piece, limit, written, more](qint64) {
                                 // Returning while more than four pieces are queued keeps memory
                                 // bounded when the client reads slowly; the next bytesWritten
                                 // signal calls the lambda again.
                                 if (socket->bytesToWrite() > 4 * piece.size())
                                     return;
                                 if (*written >= limit) {
                                     QObject::disconnect(*more);
                                     socket->disconnectFromHost();
                                     return;
                                 }
                                 socket->write(piece);
                                 *written += piece.size();
                             });
}

void Trickle(QPointer<QTcpSocket> socket, QByteArray rest)
{
    // The QPointer turns null when the socket is deleted, so a closed or deleted connection ends
    // the chain.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    socket->write(rest.left(1));
    // Each step writes one byte and schedules the rest, so a 1000-byte body takes about 500
    // seconds.
    QTimer::singleShot(TrickleMs, socket, [socket, rest = rest.mid(1)] { Trickle(socket, rest); });
}

} // namespace

bool Known(const QByteArray& kind)
{
    return ContentKinds.contains(kind) || WireKinds.contains(kind);
}

HttpResponse Changed(const QByteArray& kind, HttpResponse response, const QByteArray& otherServer,
                     const QByteArray& target)
{
    if (kind == "error-status") { // the page as it was, under an error status
        response.Status = 500;
        response.Reason = "Internal Server Error";
    } else if (kind == "reason-control") {
        response.Status = 500;
        response.Reason = "Internal \x1b[31mServer\x07 Error";
    } else if (kind == "redirect-away") {
        response = HttpResponse::Error(307, "Temporary Redirect", "Moved.");
        response.Headers.append({"Location", otherServer + target});
    } else if (kind == "huge-cookie") {
        response.Headers.append({"Set-Cookie", "big=" + QByteArray(CookieBytes, 'x') + "; Path=/"});
    } else if (kind == "links-away") { // two more credits, on another server
        const QByteArray links = "<tr><td><a href=\"" + otherServer +
                                 "/lotwuser/qsodetail?qso=1\"><b>AWAY1</b></a></td></tr>\n"
                                 "<tr><td><a href=\"" +
                                 otherServer + "/lotwuser/qsodetail?qso=2\"><b>AWAY2</b></a></td></tr>\n";
        // The links go in only where the credits table opens with exactly this tag, which
        // CreditList writes only for the Normal form; other pages pass through unchanged.
        response.Body.replace("<table id=\"creditsTable\">\n",
                              "<table id=\"creditsTable\">\n" + links);
    } else if (kind == "base-away") { // every relative link resolves to another server
        response.Body.replace("<head>", "<head><base href=\"" + otherServer + "/lotwuser/\">");
    } else if (kind == "deep") {
        QByteArray deep;
        deep.reserve(NestedTables * 15);
        for (int i = 0; i < NestedTables; ++i)
            deep += "<table><tr><td>";
        response.Body.replace("<body>", "<body>" + deep);
    } else if (kind == "line-breaks") { // a <br> and a line end inside values
        // Each replacement applies only where a cell holds exactly that text, as the Row cells of
        // a detail page do.
        response.Body.replace("<td>W1AW</td>", "<td>W1<br>AW</td>");
        response.Body.replace("<td>20M</td>", "<td>20M\r\n</td>");
        response.Body.replace("<td>SSB (PHONE)</td>", "<td>SSB\n(PHONE)</td>");
    }
    return response;
}

bool Send(const QByteArray& kind, QTcpSocket* socket, const HttpResponse& response,
          const QByteArray&, const QByteArray&)
{
    const QByteArray& body = response.Body;
    const QByteArray length = "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (kind == "cut-length") { // the head promises the whole page; the rows after "QSL" never come
        // Cutting before the first ">QSL<" leaves that text out of the body; without it, half the
        // body is sent. The head still gives the full length, so the client sees the connection
        // end early.
        const qsizetype cut = body.indexOf(">QSL<");
        socket->write(Head(response, length) + "\r\n" + body.left(cut < 0 ? body.size() / 2 : cut));
        socket->disconnectFromHost();
    } else if (kind == "cut-chunk") { // chunked, cut in the middle of a chunk past the middle
        QByteArray out = Head(response, "Transfer-Encoding: chunked\r\n") + "\r\n";
        // For example, a 1000-byte body gives stop 500 and five full chunks covering bytes 0 to
        // 499, then a chunk header for 100 bytes followed by only 50 of them.
        const qsizetype stop = body.size() / 2;
        for (qsizetype at = 0; at < stop; at += ChunkBytes) {
            const QByteArray chunk = body.mid(at, ChunkBytes);
            out += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
        }
        const QByteArray last = body.mid(stop, ChunkBytes);
        out += QByteArray::number(last.size(), 16) + "\r\n" + last.left(last.size() / 2);
        socket->write(out);
        socket->disconnectFromHost();
    } else if (kind == "endless") { // no length, a body that does not end
        // With no Content-Length and Connection: close, the body ends only when the connection
        // does, here after EndlessBytes.
        WriteEndlessly(socket, Head(response, "Connection: close\r\n") + "\r\n" + body,
                       QByteArray(EndlessPiece, ' '), EndlessBytes);
    } else if (kind == "huge-length") {
        WriteEndlessly(socket, Head(response, "Content-Length: 1000000000000000\r\n") + "\r\n",
                       QByteArray(EndlessPiece, ' '), EndlessBytes);
    } else if (kind == "folded-headers") { // one header field folded on and on
        // The head never gets its closing blank line: after one header come continuation lines,
        // each starting with a blank, until EndlessBytes.
        WriteEndlessly(socket, "HTTP/1.1 200 OK\r\nX-Folded: start\r\n",
                       QByteArray(" folded").repeated(EndlessPiece / 8) + "\r\n", EndlessBytes);
    } else if (kind == "trickle") { // a byte every half second: never silent, never done
        socket->write(Head(response, length) + "\r\n");
        Trickle(socket, body);
    } else if (kind == "interim-flood") {
        socket->write(QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(InterimAnswers) +
                      Head(response, length) + "\r\n" + body);
    } else {
        // Content kinds and unknown kinds fall through here, and the caller sends the answer
        // itself.
        return false;
    }
    return true;
}

} // namespace Misbehaviour
