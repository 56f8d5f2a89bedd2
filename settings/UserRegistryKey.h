#pragma once

#include <QString>

#include <memory>
#include <optional>

// One key of the current user's registry, opened for reading only (never created). On Windows
// it is the real registry (HKEY_CURRENT_USER); elsewhere it is the registry that Wine keeps for
// the Windows programs it runs (see WineRegistryKey).
class UserRegistryKey
{
public:
    // keyPath is relative to the user's hive, e.g. "Software\\Vendor\\Program". Nothing when
    // the key is absent or cannot be read.
    static std::optional<UserRegistryKey> Open(const QString& keyPath);

    // A text value (REG_SZ, or REG_EXPAND_SZ, which is not expanded) as it is stored; the
    // empty text when absent. A value of another type (a number, raw bytes, a list of texts)
    // raises "Invalid data type for '<name>'".
    QString ReadString(const QString& name) const;

    // A path read from the registry as this system names the same file: unchanged on Windows,
    // mapped into the Wine prefix elsewhere.
    static QString LocalPath(const QString& windowsPath);

    struct Data;

private:
    explicit UserRegistryKey(std::shared_ptr<const Data> data);
    std::shared_ptr<const Data> data;
};
