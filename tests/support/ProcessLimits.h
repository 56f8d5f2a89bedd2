#pragma once

#include <QtGlobal>

#include <memory>

// What the tests measure or limit of their own process, the same way on every system.
namespace ProcessLimits {

// The most memory this process has held so far (resident set, working set on Windows), in KiB.
long PeakMemoryKiB();

// Keeps writes to files below `bytes` for as long as it lives; writes beyond the limit fail with
// an error instead of ending the process. Windows has no such limit: there Supported() is false
// and the object does nothing.
class FileSizeLimit
{
public:
    static bool Supported();
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Active() const { return active; }

private:
    struct Saved;
    std::unique_ptr<Saved> saved;
    bool active = false;
};

} // namespace ProcessLimits
