#pragma once

#include <QString>

// Whether the path names an existing entry that is not a directory; an empty text names none.
bool FileExists(const QString& path);

// For a path that names a folder, why it cannot serve as the file wanted: "<path> is a folder,
// not a <kind>" (kind e.g. "logbook file"), the path in the system's separators. Empty for any
// other path.
QString FolderNotFile(const QString& path, const QString& kind);
