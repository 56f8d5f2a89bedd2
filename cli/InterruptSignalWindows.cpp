/*
 * Registers a console control handler that, for Ctrl-C and Ctrl-Break only, sets an atomic flag
 * and queues an empty call to the living InterruptSignal, which wakes the event loop of its
 * thread. Other console events go on to the next handler.
 */
#include "cli/InterruptSignal.h"

#include <QCoreApplication>
#include <QPointer>

#include <atomic>

#include <windows.h>

namespace {

std::atomic<bool> raised = false;
// The object that receives the wake-up; the handler runs on a thread of its own.
QPointer<QObject> receiver;

BOOL WINAPI OnConsoleControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    raised = true;
    if (QObject* target = receiver.data())
        QMetaObject::invokeMethod(target, [] {}, Qt::QueuedConnection);
    // TRUE tells the system the event is handled, so the process is not ended.
    return TRUE;
}

} // namespace

InterruptSignal::InterruptSignal(QObject* parent) : QObject(parent)
{
    raised = false;
    receiver = this;
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

InterruptSignal::~InterruptSignal()
{
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    receiver = nullptr;
}

bool InterruptSignal::Raised()
{
    return raised;
}
