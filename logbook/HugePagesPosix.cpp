/*
 * Hints transparent huge pages for a large buffer on Linux; elsewhere the function does nothing.
 */
#include "logbook/HugePages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

void AdviseHugePages(const void* data, std::size_t bytes)
{
#if defined(MADV_HUGEPAGE)
    // Below a huge page there is nothing to gain.
    if (bytes < (std::size_t(2) << 20))
        return;
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    // madvise takes whole pages: start rounds up and end rounds down to the system page size, so a
    // range holding no whole page is skipped.
    const std::uintptr_t start = (std::uintptr_t(data) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + bytes) & ~(page - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}
