#pragma once

#include <QString>
#include <QUrl>

// Checks the configured LoTW base address before anything is sent to it: it must be an
// absolute https address, or one on a loopback host (127.0.0.0/8, ::1, localhost) for a
// local test server. Throws std::runtime_error with a readable message otherwise.
QUrl CheckedLotwBaseAddress(const QString& setting);
