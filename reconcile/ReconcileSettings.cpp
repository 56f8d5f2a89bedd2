/*
 * Reads the logbook wait scale from the "Settings" section, falling back to 1000 ms per second
 * when IniReadPositiveNumber finds no usable value.
 */
#include "reconcile/ReconcileSettings.h"

#include "settings/IniFile.h"

namespace {

constexpr int DefaultLogbookWaitMsPerSecond = 1000;

} // namespace

int LogbookWaitMsPerSecondSetting(const QString& settingsPath)
{
    return IniReadPositiveNumber(settingsPath, QStringLiteral("Settings"),
                                 QStringLiteral("LogbookWaitMsPerSecond"),
                                 DefaultLogbookWaitMsPerSecond);
}
