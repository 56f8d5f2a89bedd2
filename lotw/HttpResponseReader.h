#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Reads one HTTP/1.x answer as its bytes arrive, in pieces of any size: the status line, the
// header fields and the body, whose end is given by Content-Length, by the chunked transfer
// coding, or by the end of the connection. Interim 1xx answers are skipped.
//
// Every part of an answer has a limit, so that a broken or hostile server cannot make the
// reader hold more than a page can need: the head (status line and header fields, folded lines
// included) at most LongestHead bytes, the body at most LargestBody bytes (an announced length
// over it fails before a byte of the body is taken), at most MostInterimAnswers 1xx answers.
class HttpResponseReader
{
public:
    static constexpr qsizetype LongestHead = 64 * 1024;
    // A detail page is a few KiB; the sample server's credit list of 10,000 credits is 1.6 MiB.
    static constexpr qint64 LargestBody = 16 * 1024 * 1024;
    static constexpr int MostInterimAnswers = 10;

    // Takes the next bytes; returns how many of them belong to this answer (the rest, if
    // any, would begin the next one). Stops at the first malformed byte (see Error()).
    qsizetype Feed(const char* data, qsizetype size);
    qsizetype Feed(const QByteArray& bytes) { return Feed(bytes.constData(), bytes.size()); }
    // The connection ended: completes a body that lasts until the end of the connection.
    void ConnectionClosed();

    bool Started() const { return started; }       // a byte of an answer has arrived
    bool HeadComplete() const { return headDone; } // status line and header fields read
    bool Complete() const { return state == State::Done; }
    QString Error() const { return error; } // empty unless the answer is malformed

    int Status() const { return status; }
    QByteArray ReasonPhrase() const { return reason; }
    // The header fields in their order, names as sent; Header() ignores the case of names and
    // joins repeated fields with ", ".
    const QList<QPair<QByteArray, QByteArray>>& Headers() const { return headers; }
    QByteArray Header(const QByteArray& name) const;
    QByteArrayList HeaderValues(const QByteArray& name) const;
    QByteArray Body() const { return body; } // what arrived of it so far, decoded
    // The bytes the reader holds now (body and an unfinished line), for the limits' tests.
    qsizetype BufferedBytes() const { return body.capacity() + pending.capacity(); }
    // Whether the server keeps the connection open after this answer.
    bool KeepsConnection() const;

private:
    enum class State
    {
        StatusLine,
        HeaderLine,
        Body,        // Content-Length bytes
        BodyToClose, // until the connection ends
        ChunkSize,
        ChunkData,
        ChunkDataEnd, // the line end after a chunk's data
        Trailer,
        Done,
        Failed
    };

    bool TakeLine(const char* data, qsizetype size, qsizetype& at, QByteArray& line);
    bool TakeHeadLine(const char* data, qsizetype size, qsizetype& at, QByteArray& line);
    bool BodyFits(qint64 more);
    void Fail(const QString& why);
    bool ReadStatusLine(const QByteArray& line);
    void HeadEnded();
    void ReadChunkSize(const QByteArray& line);

    State state = State::StatusLine;
    bool started = false;
    bool headDone = false;
    bool untilClose = false; // the body ends with the connection
    QString error;
    QByteArray pending; // a line not yet ended
    int httpMinor = 1;
    int status = 0;
    QByteArray reason;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    qint64 remaining = 0; // of the body or the chunk
    qsizetype headBytes = 0; // of the head being read
    int interimAnswers = 0;
};
