#include "settings/SecretStore.h"

#include <QDir>

SecretStore::SecretStore(const QString& settingsFilePath)
    : key(QDir::cleanPath(QDir(settingsFilePath).absolutePath()))
{
}
