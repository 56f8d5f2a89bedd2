#pragma once

#include <QByteArray>
#include <QString>

// A text from the network made fit for one line of the credit file, the cache or the log:
// every control character (below 32, and DEL) becomes one blank, so that a line break inside
// a page value cannot split a record and an escape sequence cannot reach a terminal.
QByteArray SingleLine(QByteArray text);
QString SingleLine(QString text);
