/*
 * Declares the engine that opens logbooks as JetLogbook, keeping the base class's other
 * OpenDatabase overloads visible.
 */
#pragma once

#include "logbook/ILogbook.h"

// Opens DXKeeper logbooks as JetLogbook.
class JetLogbookEngine : public ILogbookEngine
{
public:
    using ILogbookEngine::OpenDatabase;
    std::unique_ptr<ILogbook> OpenDatabase(const QString& path, bool forWriting,
                                           const LogbookWait& wait) override;
};
