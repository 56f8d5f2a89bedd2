#include "logbook/JetCutPoint.h"

#include <atomic>
#include <utility>

#include <unistd.h>

namespace {

std::atomic<int> Changes = 0; // two runs of one test process may count at once
int StopAt = 0;               // 0: never
bool Torn = false;
std::function<void()> Hold;

} // namespace

void JetCutPoint::Before(int fd, const char* data, size_t size, off_t at)
{
    const int change = ++Changes;
    if (StopAt == 0 || change != StopAt)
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

void JetCutPoint::BeforeCommit()
{
    if (const std::function<void()> hold = std::exchange(Hold, {}))
        hold();
}

void JetCutPoint::HoldBeforeCommit(std::function<void()> hold)
{
    Hold = std::move(hold);
}
