#pragma once

#include <QObject>

#include <memory>

// Catches Ctrl-C (SIGINT; on Windows the console's Ctrl-C and Ctrl-Break events) while
// it exists. It only sets a flag and wakes the event loop, so that a job sleeping in a page
// wait sees it at its next checkpoint.
class InterruptSignal : public QObject
{
public:
    explicit InterruptSignal(QObject* parent = nullptr);
    ~InterruptSignal() override;

    static bool Raised();

private:
    std::unique_ptr<QObject> waker; // what wakes the event loop, where one is needed
};
