/*
 * Creates a JetLogbook for each open; its constructor does the locking, recovery and reading.
 */
#include "logbook/JetLogbookEngine.h"

#include "logbook/JetLogbook.h"

std::unique_ptr<ILogbook> JetLogbookEngine::OpenDatabase(const QString& path, bool forWriting,
                                                         const LogbookWait& wait)
{
    return std::make_unique<JetLogbook>(path, forWriting, wait);
}
