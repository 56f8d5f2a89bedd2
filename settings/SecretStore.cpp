#include "settings/SecretStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTimer>

namespace {

constexpr int WakeUpMs = 200; // how often the wait looks at its deadline

} // namespace

SecretStore::SecretStore(const QString& settingsFilePath)
    : key(QDir::cleanPath(QDir(settingsFilePath).absolutePath()))
{
}

SecretStore::~SecretStore() = default;

bool SecretStore::Write(const QString& password) const
{
    const std::shared_ptr<const WriteAnswer> answer = StartWrite(password);
    return Wait(*answer, TimeoutMs) && answer->Stored;
}

bool SecretStore::Wait(const WriteAnswer& answer, int timeoutMs)
{
    if (answer.Answered)
        return true;
    QTimer wakeUp; // brings the wait below back to look at the deadline
    wakeUp.start(WakeUpMs);
    const QDeadlineTimer deadline(timeoutMs);
    while (!answer.Answered && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return answer.Answered;
}
