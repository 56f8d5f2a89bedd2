#pragma once

#include <QByteArray>
#include <QString>

class IPageLoader;

// How the download tells a page that LoTW refused (busy, a gateway fault, a lost connection)
// from one that failed for good, and how long it waits before it asks again.

// Why the page just loaded is a refusal worth another try, for the log ("Page Request
// Limit!", "HTTP 503 Service Unavailable", the network's text for a lost connection); empty
// when it is none. A maintenance page is none: it stays until LoTW is back.
QByteArray PageRefusal(const IPageLoader& loader);

// The title of the page just loaded when it is LoTW's maintenance page; else empty.
QString MaintenanceTitle(const IPageLoader& loader);

// The seconds to wait after the given number of refusals of one page (from 1), or -1 when it
// is not tried again. A Retry-After of up to 300 seconds (-1: none) replaces the wait.
int RetryWaitSeconds(int refusals, int retryAfterSeconds);
