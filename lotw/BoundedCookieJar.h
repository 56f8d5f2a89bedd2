#pragma once

#include <QNetworkCookie>
#include <QNetworkCookieJar>

// A cookie jar with the limits browsers keep: a cookie of more than LargestCookie bytes (name
// and value) is not stored, and the jar holds at most MostCookies (the download talks to one
// server); a new cookie beyond that is refused, so a server cannot push out the login's.
class BoundedCookieJar : public QNetworkCookieJar
{
public:
    static constexpr qsizetype LargestCookie = 4 * 1024;
    static constexpr int MostCookies = 50;

    using QNetworkCookieJar::QNetworkCookieJar;

    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookieList, const QUrl& url) override;
    int Count() const { return int(allCookies().size()); }
};
