#pragma once

#include "logbook/ILogbook.h"
#include "logbook/LogbookQso.h"

#include <QString>

#include <memory>
#include <optional>

class IJobReport;

// What the plan and the progress matrix read from a QSO of the logbook.
namespace PlanQsoFacts {

// Whether a status column holds that one letter (either case, blanks around ignored).
bool HasStatus(const std::optional<QString>& value, char16_t status);
// A satellite QSO: Propagation "SAT".
bool IsSatellite(const LogbookQso& qso);
// Confirmed by LoTW or a card ("Y") and not marked as credited ("V") yet.
bool IsConfirmed(const LogbookQso& qso);
// Its DXCC entity; none without DXCCID or with ADIF's 0 (no entity).
std::optional<qint64> Entity(const LogbookQso& qso);

// Opens the logbook read-only for a job that reports to report: waits waitMs at most for a
// Write of another run (telling so once), logs what opening it tells. nullptr when the report
// asked to stop while waiting.
std::unique_ptr<ILogbook> OpenReadOnly(ILogbookEngine& engine, const QString& path, int waitMs,
                                       IJobReport& report);

} // namespace PlanQsoFacts
