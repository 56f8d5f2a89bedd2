#pragma once

class QProcess;

// Ctrl-C for a child process of a test, as a user's terminal sends it.
namespace ProcessInterrupt {

// Readies `process` before it starts so that Interrupt() can reach it (on Windows: a process
// group of its own, since the console's break event goes to a whole group).
void Prepare(QProcess& process);
// SIGINT; on Windows the console's break event, which the program takes as it takes Ctrl-C.
bool Interrupt(QProcess& process);

} // namespace ProcessInterrupt
