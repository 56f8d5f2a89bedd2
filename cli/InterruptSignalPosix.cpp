/*
 * Catches SIGINT with a handler that only sets an atomic flag and writes one byte to a
 * non-blocking pipe; a QSocketNotifier on the read end wakes the Qt event loop, and its slot
 * drains the pipe. The pipe and the saved action are file-level, shared by every instance.
 */
#include "cli/InterruptSignal.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<bool> raised = false;
int wakePipe[2] = {-1, -1};
struct sigaction previous = {};

void OnSigint(int)
{
    raised = true;
    const char byte = 1;
    // write is async-signal-safe; on a full pipe it fails instead of blocking, and a wake-up is
    // pending anyway.
    [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
}

} // namespace

InterruptSignal::InterruptSignal(QObject* parent) : QObject(parent)
{
    raised = false;
    // Without the pipe no handler is installed, so Ctrl-C keeps its previous action and the
    // destructor does nothing.
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto notifier = std::make_unique<QSocketNotifier>(wakePipe[0], QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, [] {
        char buffer[16];
        while (read(wakePipe[0], buffer, sizeof buffer) > 0) {
        }
    });
    struct sigaction action = {};
    action.sa_handler = OnSigint;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls the signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previous);
    waker = std::move(notifier);
}

InterruptSignal::~InterruptSignal()
{
    if (!waker)
        return;
    sigaction(SIGINT, &previous, nullptr);
    waker.reset();
    close(wakePipe[0]);
    close(wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
}

bool InterruptSignal::Raised()
{
    return raised;
}
