/*
 * Reads peak memory through getrusage, and lowers the file-size limit for a FileSizeLimit's
 * lifetime, keeping the old limit and the SIGXFSZ handler in Saved so that the destructor puts
 * both back.
 */
#include "ProcessLimits.h"

#include <csignal>

#include <sys/resource.h>

namespace ProcessLimits {

long PeakMemoryKiB()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct FileSizeLimit::Saved
{
    rlimit Limit{};
    void (*Handler)(int) = nullptr;
};

bool FileSizeLimit::Supported()
{
    return true;
}

FileSizeLimit::FileSizeLimit(qint64 bytes) : saved(std::make_unique<Saved>())
{
    getrlimit(RLIMIT_FSIZE, &saved->Limit);
    // Without this the system ends the process with SIGXFSZ at the limit.
    saved->Handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved->Limit;
    // Only the soft limit changes and the hard limit stays, so the destructor may raise it again.
    limit.rlim_cur = rlim_t(bytes);
    active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &saved->Limit);
    std::signal(SIGXFSZ, saved->Handler);
}

} // namespace ProcessLimits
