#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file as a whole: the bytes go to a temporary file in the same folder, which is
// synced and then renamed over the target, and the folder is synced, so a failed or cut-off
// save leaves the previous file as it was. A symbolic link in its place is replaced by the new
// file, never written through. Throws std::runtime_error with
// "Cannot create file <path>" or "Stream write error".
void ReplaceFileContents(const QString& path, const QByteArray& bytes);

// Makes a rename or a removal in the file's folder durable; failures are ignored.
void SyncFolderOf(const QString& path);
