/*
 * Process-wide test hooks: each file change increments a counter, and an armed stop or hold fires
 * when the counter reaches its number. Each hold runs once because its function is cleared before
 * it is called.
 */
#include "logbook/JetCutPoint.h"

#include "platform/NativeFile.h"

#include <atomic>
#include <cstdlib>
#include <utility>

namespace {

std::atomic<int> Changes = 0; // two runs of one test process may count at once
int StopAt = 0;               // 0: never
bool Torn = false;
std::function<void()> Hold;
int HoldAt = 0; // 0: never
std::function<void()> HoldAtChange;

} // namespace

void JetCutPoint::Before(NativeFile* file, const char* data, qint64 size, qint64 at)
{
    // The pre-increment makes the first change number 1, matching StopBefore and HoldBefore.
    const int change = ++Changes;
    if (HoldAt != 0 && change == HoldAt) {
        // The hold is disarmed before it runs, so changes made by the hold itself do not trigger
        // it again.
        HoldAt = 0;
        if (const std::function<void()> hold = std::exchange(HoldAtChange, {}))
            hold();
    }
    if (StopAt == 0 || change != StopAt)
        return;
    // A torn stop writes the first half of the bytes (2048 of 4096) before exiting; single-byte
    // writes, truncations and deletions are never torn.
    if (Torn && file && data && size > 1) [[maybe_unused]]
        const qint64 half = file->WriteAt(data, size / 2, at);
    // As a power cut: no destructor, no buffer flushed, no handler run.
    std::_Exit(ExitCode);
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

void JetCutPoint::HoldBefore(int change, std::function<void()> hold)
{
    // A null hold disarms the change hook.
    HoldAt = hold ? change : 0;
    HoldAtChange = std::move(hold);
}
