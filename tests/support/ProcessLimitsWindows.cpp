/*
 * Reads the peak working set through the process-status API, giving 0 when that call fails;
 * FileSizeLimit does nothing here and Supported() reports false.
 */
#include "ProcessLimits.h"

#include <windows.h>

#include <psapi.h>

namespace ProcessLimits {

long PeakMemoryKiB()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    return long(counters.PeakWorkingSetSize / 1024);
}

struct FileSizeLimit::Saved
{
};

bool FileSizeLimit::Supported()
{
    return false;
}

FileSizeLimit::FileSizeLimit(qint64) {}

FileSizeLimit::~FileSizeLimit() = default;

} // namespace ProcessLimits
