/*
 * Backs UserRegistryKey with a WineRegistryKey held in shared Data, so copies of a UserRegistryKey
 * share one parsed key. Reads and path mapping go straight to WineRegistryKey.
 */
#include "settings/UserRegistryKey.h"

#include "settings/WineRegistry.h"

struct UserRegistryKey::Data
{
    WineRegistryKey key;
};

UserRegistryKey::UserRegistryKey(std::shared_ptr<const Data> data) : data(std::move(data)) {}

std::optional<UserRegistryKey> UserRegistryKey::Open(const QString& keyPath)
{
    auto key = WineRegistryKey::Open(keyPath);
    if (!key)
        return std::nullopt;
    return UserRegistryKey(std::make_shared<const Data>(Data{std::move(*key)}));
}

QString UserRegistryKey::ReadString(const QString& name) const
{
    return data->key.ReadString(name);
}

QString UserRegistryKey::LocalPath(const QString& windowsPath)
{
    return WineRegistryKey::MapDosPath(windowsPath);
}
