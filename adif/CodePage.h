#pragma once

#include <QByteArray>
#include <QString>

// The program's texts are byte strings in one single-byte code page: Windows-1252, the code
// page of the Western Windows systems that DXKeeper logbooks come from (on Windows itself, the
// system's ANSI code page). Characters the code page lacks become '?'. This is the only place
// where text crosses between Unicode and bytes.
QByteArray ToAnsi(const QString& text);
QString FromAnsi(const QByteArray& bytes);
