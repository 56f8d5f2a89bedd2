#include "settings/UserRegistryKey.h"

#include <stdexcept>
#include <vector>

#include <windows.h>

struct UserRegistryKey::Data
{
    HKEY key = nullptr;
    Data() = default;
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
    ~Data()
    {
        if (key)
            RegCloseKey(key);
    }
};

namespace {

[[noreturn]] void InvalidType(const QString& name)
{
    throw std::runtime_error(QStringLiteral("Invalid data type for '%1'").arg(name).toStdString());
}

// The text types; an expandable text is taken as it is stored, without expanding it.
bool IsText(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

// A text value is at most this long; DXKeeper's paths and names are far shorter.
constexpr DWORD LargestText = 1 << 20;

} // namespace

UserRegistryKey::UserRegistryKey(std::shared_ptr<const Data> data) : data(std::move(data)) {}

std::optional<UserRegistryKey> UserRegistryKey::Open(const QString& keyPath)
{
    QString path = keyPath;
    while (path.startsWith(u'\\'))
        path.remove(0, 1);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.toStdWString().c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return std::nullopt;
    auto data = std::make_shared<Data>();
    data->key = key;
    return UserRegistryKey(std::move(data));
}

QString UserRegistryKey::ReadString(const QString& name) const
{
    const std::wstring wideName = name.toStdWString();
    DWORD type = 0;
    DWORD size = 0;
    LONG status = RegQueryValueExW(data->key, wideName.c_str(), nullptr, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND)
        return {};
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA)
        return {};
    if (!IsText(type) || size > LargestText)
        InvalidType(name);
    // The value may change between the two calls; one more byte-pair leaves room for a
    // terminating zero that the stored value may lack.
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = DWORD(text.size() * sizeof(wchar_t));
    status = RegQueryValueExW(data->key, wideName.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(text.data()), &got);
    if (status != ERROR_SUCCESS)
        return {};
    if (!IsText(type))
        InvalidType(name);
    qsizetype length = qsizetype(got / sizeof(wchar_t));
    while (length > 0 && text[size_t(length - 1)] == L'\0')
        --length;
    return QString::fromWCharArray(text.data(), length);
}

QString UserRegistryKey::LocalPath(const QString& windowsPath)
{
    return windowsPath;
}
