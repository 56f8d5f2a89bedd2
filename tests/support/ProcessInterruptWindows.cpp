/*
 * Prepare, called before the child starts, gives it a process group of its own, so Interrupt can
 * send that group a console break.
 */
#include "ProcessInterrupt.h"

#include <QProcess>

#include <windows.h>

namespace ProcessInterrupt {

void Prepare(QProcess& process)
{
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* arguments) {
        arguments->flags |= CREATE_NEW_PROCESS_GROUP;
    });
}

bool Interrupt(QProcess& process)
{
    return GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, DWORD(process.processId())) != 0;
}

} // namespace ProcessInterrupt
