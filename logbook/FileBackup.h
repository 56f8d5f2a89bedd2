#pragma once

#include <QString>

// Copies the file at `source` byte for byte to `target`, safely: into a temporary file beside
// the target, flushed to disk, then renamed over the target (replacing an older copy), so that
// `target` is either the old copy or the whole new one. Throws std::runtime_error on failure.
class FileBackup
{
public:
    // How many copies Rotate() keeps: `target` and `target`.1 to `target`.4.
    static constexpr int Kept = 5;

    static void Copy(const QString& source, const QString& target);
    // Makes room for a new copy at `target`: each older copy moves one place down ("x.bak.3" to
    // "x.bak.4", ... "x.bak" to "x.bak.1"), newest first, each move a rename, and the oldest of
    // Kept copies is dropped. Throws std::runtime_error when a copy cannot be moved.
    static void Rotate(const QString& target);
    // `target` for age 0, else "<target>.<age>".
    static QString Older(const QString& target, int age);
};
