#pragma once

#include <QString>

#include <cstdint>

// The operating system's advisory lock on a whole file, held through an open file of its own:
// two holders exclude each other whether they are two programs or two parts of one, and the lock
// goes with the process that held it, however that ends. Released when the object goes.
class FileLock
{
public:
    enum class Mode
    {
        Shared,   // many holders at once, none exclusive
        Exclusive // one holder alone
    };

    // Opens `path` for locking; IsOpen() is false when it cannot be opened (whoever opens the file
    // next tells why).
    explicit FileLock(const QString& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool IsOpen() const;
    // One try, without waiting: true when the lock is held now, false when another holder's lock
    // is in the way. Throws std::runtime_error when the system cannot lock the file at all.
    bool TryLock(Mode mode);

private:
    QString Path;
    std::intptr_t Handle; // the open file: a descriptor, or a handle where the system has those
};
