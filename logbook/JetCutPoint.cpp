#include "logbook/JetCutPoint.h"

#include <unistd.h>

namespace {

int Changes = 0;
int StopAt = 0; // 0: never
bool Torn = false;

} // namespace

void JetCutPoint::Before(int fd, const char* data, size_t size, off_t at)
{
    ++Changes;
    if (StopAt == 0 || Changes != StopAt)
        return;
    if (Torn && data && size > 1) [[maybe_unused]]
        const ssize_t half = ::pwrite(fd, data, size / 2, at);
    ::_exit(ExitCode);
}

int JetCutPoint::Count()
{
    return Changes;
}

void JetCutPoint::ResetCount()
{
    Changes = 0;
}

void JetCutPoint::StopBefore(int change, bool torn)
{
    StopAt = change;
    Torn = torn;
}
