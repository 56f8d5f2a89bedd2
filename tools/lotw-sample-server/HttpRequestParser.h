#pragma once

#include "HttpRequest.h"

#include <QByteArray>

#include <optional>

// Cuts HTTP/1.1 requests out of the bytes of one connection, as they arrive.
class HttpRequestParser
{
public:
    void Feed(const QByteArray& bytes) { buffer += bytes; }
    // The next complete request, if one has arrived. After a malformed or oversized request
    // Failed() is true and nothing more is returned.
    std::optional<HttpRequest> Next();
    bool Failed() const { return failed; }

private:
    QByteArray buffer;
    bool failed = false;
};
