#pragma once

#include <QString>

#include <functional>

// How opening a logbook waits while another run of this program writes it.
struct LogbookWait
{
    static constexpr int DefaultSeconds = 30;
    static constexpr int MsPerSecond = 1000;

    int TimeoutMs = DefaultSeconds * MsPerSecond;
    // Told once, when the wait begins (LogbookLock::WaitingNotice()).
    std::function<void(const QString&)> Log;
    // Asked while waiting; true ends the wait with LogbookLock::Stopped.
    std::function<bool()> Stop;
};
