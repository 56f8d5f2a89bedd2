/*
 * Checks and tidies the configured LoTW base address. CheckedLotwBaseAddress trims the setting,
 * parses it strictly and, through Refuse's std::runtime_error, rejects anything but an absolute
 * http or https address with a host and no user info, query or fragment. Plain http passes only
 * for a loopback host. The URL it returns has no trailing slashes.
 */
#include "lotw/LotwAddress.h"

#include <QHostAddress>

#include <stdexcept>

namespace {

bool IsLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

[[noreturn]] void Refuse(const QString& setting, const char* why)
{
    throw std::runtime_error(QStringLiteral("The LoTW address \"%1\" %2")
                                 .arg(setting, QLatin1String(why))
                                 .toStdString());
}

} // namespace

QUrl CheckedLotwBaseAddress(const QString& setting)
{
    const QString text = setting.trimmed();
    QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || url.isRelative() || url.host().isEmpty())
        Refuse(text, "is not a valid web address.");
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        Refuse(text, "is not an https address.");
    if (scheme == QLatin1String("http") && !IsLoopbackHost(url.host()))
        Refuse(text, "is not an https address; plain http is allowed only for a server on this "
                     "computer (localhost, 127.0.0.1, ::1).");
    if (!url.userInfo().isEmpty()) // shown without the password it may hold
        Refuse(url.toString(QUrl::RemoveUserInfo), "must not hold a user name.");
    if (url.hasQuery() || url.hasFragment())
        Refuse(text, "must not hold a query or a fragment.");
    // Page paths are appended to the base, so it must not end with a slash.
    QString path = url.path();
    // Every trailing slash goes: a path "/lotw//" becomes "/lotw", and "/" becomes empty.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path);
    return url;
}
