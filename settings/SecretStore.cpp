#include "settings/SecretStore.h"

#include "platform/EventWait.h"

#include <QDir>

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
    // The storage's answer comes in an event of its own, which tells no one: the wait's own
    // timer looks at it.
    EventWait wait;
    return wait.Until([&answer] { return answer.Answered; }, QDeadlineTimer(timeoutMs));
}
