/*
 * Reads the plan's facts from a logbook QSO: trimmed one-letter status columns, the "SAT"
 * propagation, confirmation, and a DXCC entity that is none for missing or non-entity values.
 * OpenReadOnly opens the logbook through the engine with a wait that logs to the report and stops
 * when the report asks to abort.
 */
#include "plan/PlanQsoFacts.h"

#include "adif/CodePage.h"
#include "adif/DxccEntities.h"
#include "jobreport/IJobReport.h"
#include "logbook/LogbookLock.h"

namespace PlanQsoFacts {

bool HasStatus(const std::optional<QString>& value, char16_t status)
{
    if (!value)
        return false;
    const QStringView text = QStringView(*value).trimmed();
    // The distance from an uppercase to a lowercase ASCII letter, so a 'V' status also accepts
    // 'v'.
    constexpr char16_t ToLower = u'a' - u'A';
    return text.size() == 1 && (text.at(0) == status || text.at(0) == char16_t(status + ToLower));
}

bool IsSatellite(const LogbookQso& qso)
{
    return qso.Propagation &&
           QStringView(*qso.Propagation).trimmed().compare(u"SAT", Qt::CaseInsensitive) == 0;
}

bool IsConfirmed(const LogbookQso& qso)
{
    // A "V" in either column wins: QslRcvd "Y" with LotwQslRcvd "V" is not confirmed.
    if (HasStatus(qso.QslRcvd, u'V') || HasStatus(qso.LotwQslRcvd, u'V'))
        return false;
    return HasStatus(qso.QslRcvd, u'Y') || HasStatus(qso.LotwQslRcvd, u'Y');
}

std::optional<qint64> Entity(const LogbookQso& qso)
{
    if (!qso.Dxcc || !IsDxccEntity(*qso.Dxcc))
        return std::nullopt;
    return qso.Dxcc;
}

std::unique_ptr<ILogbook> OpenReadOnly(ILogbookEngine& engine, const QString& path, int waitMs,
                                       IJobReport& report)
{
    LogbookWait wait;
    wait.TimeoutMs = waitMs;
    // Wait messages are converted to the program's code page before they reach the report.
    wait.Log = [&report](const QString& text) { report.Log(ToAnsi(text)); };
    wait.Stop = [&report] { return report.AbortRequested(); };
    std::unique_ptr<ILogbook> logbook;
    try {
        logbook = engine.OpenDatabase(path, false, wait);
    } catch (const LogbookLock::Stopped&) {
        return nullptr;
    }
    // Notices come after a successful open and are logged in the order the logbook gives them.
    for (const QString& notice : logbook->Notices())
        report.Log(ToAnsi(notice));
    return logbook;
}

} // namespace PlanQsoFacts
