#pragma once

#include <QString>

// Copies the file at `source` byte for byte to `target`, safely: into a temporary file beside
// the target, flushed to disk, then renamed over the target (replacing an older copy), so that
// `target` is either the old copy or the whole new one. Throws std::runtime_error on failure.
class FileBackup
{
public:
    static void Copy(const QString& source, const QString& target);
};
