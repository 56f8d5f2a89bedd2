#pragma once

#include <QtGlobal>

#include <functional>

class NativeFile;

// Every change the logbook engine makes to a file on disk (a write, a truncation, a deletion)
// passes here first and is counted. Tests use the count to stop the process right before a
// chosen change, the way a power cut would stop it: nothing runs after the cut. Only a call of
// StopBefore() arms the stop; the program itself never makes one. A Write about to put its
// changed pages on disk passes here too, so a test can hold it there (HoldBeforeCommit()).
class JetCutPoint
{
public:
    // The exit status of a process stopped at a cut.
    static constexpr int ExitCode = 86;

    // Right before a change: `data`/`size` are the bytes about to be written at `at` of `file`,
    // nullptr/0 for a truncation or a deletion (whose `file` may be nullptr).
    static void Before(NativeFile* file, const char* data, qint64 size, qint64 at);
    static int Count(); // changes since the last ResetCount()
    static void ResetCount();
    // Ends the process with _Exit(ExitCode) right before change number `change` (counted from
    // 1 after the next ResetCount()). `torn`: the first half of that write reaches the file
    // first, as a power cut in the middle of a write can leave it.
    static void StopBefore(int change, bool torn);

    // Right before a Write looks at the file once more and writes its journal.
    static void BeforeCommit();
    // The next BeforeCommit() runs `hold` (once) and goes on when it returns: meanwhile the test
    // can start another Write or change the file as another program would.
    static void HoldBeforeCommit(std::function<void()> hold);
    // The same right before change number `change` (counted from 1 after the next
    // ResetCount()): a test can change the file in the middle of a Write's flush.
    static void HoldBefore(int change, std::function<void()> hold);
};
