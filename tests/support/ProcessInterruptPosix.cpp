/*
 * Sends SIGINT straight to the child's pid; nothing needs preparing outside Windows.
 */
#include "ProcessInterrupt.h"

#include <QProcess>

#include <csignal>

namespace ProcessInterrupt {

void Prepare(QProcess&) {}

bool Interrupt(QProcess& process)
{
    return ::kill(pid_t(process.processId()), SIGINT) == 0;
}

} // namespace ProcessInterrupt
