#include "download/DownloadSettings.h"

#include "settings/IniFile.h"

#include <exception>

namespace {

const QString Section = QStringLiteral("Settings");
constexpr int DefaultPageTimeoutSeconds = 60;
constexpr int DefaultRetryWaitMsPerSecond = 1000;
const char* const DefaultLotwBaseAddress = "https://lotw.arrl.org";

} // namespace

QString LotwBaseAddressSetting(const QString& settingsPath)
{
    return IniReadString(settingsPath, Section, QStringLiteral("LotwBaseAddress"),
                         QString::fromLatin1(DefaultLotwBaseAddress));
}

namespace {

int PositiveNumberSetting(const QString& settingsPath, const QString& key, int fallback)
{
    try {
        bool ok = false;
        const int configured = IniReadString(settingsPath, Section, key, {}).trimmed().toInt(&ok);
        if (ok && configured > 0)
            return configured;
    } catch (const std::exception&) {
        // An unreadable settings file is reported where the other settings are read.
    }
    return fallback;
}

} // namespace

int PageTimeoutSetting(const QString& settingsPath)
{
    return PositiveNumberSetting(settingsPath, QStringLiteral("PageTimeout"),
                                 DefaultPageTimeoutSeconds);
}

int RetryWaitMsPerSecondSetting(const QString& settingsPath)
{
    return PositiveNumberSetting(settingsPath, QStringLiteral("RetryWaitMsPerSecond"),
                                 DefaultRetryWaitMsPerSecond);
}
