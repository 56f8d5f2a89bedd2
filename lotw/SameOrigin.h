#pragma once

#include <QUrl>

// Whether two addresses belong to the same server: the same scheme, host and port (a port
// left out counts as the scheme's own, 80 or 443). Everything the download sends or follows
// stays on the server of its base address.
bool SameOrigin(const QUrl& a, const QUrl& b);
