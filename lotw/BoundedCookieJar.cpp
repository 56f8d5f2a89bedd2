/*
 * Stores cookies one at a time, restoring the jar saved before each one, so an oversized cookie or
 * one past the count limit is dropped alone while the others of the list still go in.
 */
#include "lotw/BoundedCookieJar.h"

#include <QNetworkCookie>

bool BoundedCookieJar::setCookiesFromUrl(const QList<QNetworkCookie>& cookieList, const QUrl& url)
{
    bool added = false;
    for (const QNetworkCookie& cookie : cookieList) {
        // Name and value sizes in bytes are added, so a 4000-byte value with a 200-byte name makes
        // 4200 and is skipped.
        if (cookie.name().size() + cookie.value().size() > LargestCookie)
            continue;
        const QList<QNetworkCookie> before = allCookies();
        if (!QNetworkCookieJar::setCookiesFromUrl({cookie}, url))
            continue;
        if (allCookies().size() > MostCookies) {
            setAllCookies(before); // a new one over the limit: the jar stays as it was
            continue;
        }
        added = true;
    }
    return added;
}
