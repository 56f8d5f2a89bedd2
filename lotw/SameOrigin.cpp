/*
 * Scheme and host compare case-insensitively; a missing port counts as 443 for https, else 80.
 * Invalid addresses, or an empty host, never match.
 */
#include "lotw/SameOrigin.h"

namespace {

constexpr int HttpPort = 80;
constexpr int HttpsPort = 443;

int PortOf(const QUrl& address, const QString& scheme)
{
    return address.port(scheme == QLatin1String("https") ? HttpsPort : HttpPort);
}

} // namespace

bool SameOrigin(const QUrl& a, const QUrl& b)
{
    const QString scheme = a.scheme().toLower();
    return a.isValid() && b.isValid() && !a.host().isEmpty() && scheme == b.scheme().toLower() &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           PortOf(a, scheme) == PortOf(b, scheme);
}
