#pragma once

#include <QString>

// Whether the path names an existing entry that is not a directory; an empty text names none.
bool FileExists(const QString& path);
