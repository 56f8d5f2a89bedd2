#pragma once

#include "HttpResponse.h"

#include <QByteArray>

class QTcpSocket;

// The ways the sample server can answer badly, as a broken network, a proxy or a failing or
// compromised server does, for the tests of the download against them. Each kind is named on
// the command line (--misbehave KIND PART).
namespace Misbehaviour {

// Whether kind names one (see the usage text).
bool Known(const QByteArray& kind);

// The page changed as a content kind asks (links or <base> to otherServer, a deep page, line
// breaks in values, an error status with the page); the answer as it was for the wire kinds.
HttpResponse Changed(const QByteArray& kind, HttpResponse response, const QByteArray& otherServer,
                     const QByteArray& target);

// Sends the answer as a wire kind asks (cut off, endless, a trickle, ...) and returns true;
// false for a content kind, which is sent as usual. Every kind ends by itself: what it writes
// is bounded, and it stops when the client closes the connection.
bool Send(const QByteArray& kind, QTcpSocket* socket, const HttpResponse& response,
          const QByteArray& otherServer, const QByteArray& target);

} // namespace Misbehaviour
