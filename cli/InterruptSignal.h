#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// Catches Ctrl-C (SIGINT) while it exists. The signal only sets a flag and wakes the event
// loop, so that a job sleeping in a page wait sees it at its next checkpoint.
class InterruptSignal : public QObject
{
public:
    explicit InterruptSignal(QObject* parent = nullptr);
    ~InterruptSignal() override;

    static bool Raised();

private:
    std::unique_ptr<QSocketNotifier> notifier;
};
