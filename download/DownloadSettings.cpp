#include "download/DownloadSettings.h"

#include "settings/IniFile.h"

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

int PageTimeoutSetting(const QString& settingsPath)
{
    return IniReadPositiveNumber(settingsPath, Section, QStringLiteral("PageTimeout"),
                                 DefaultPageTimeoutSeconds);
}

int RetryWaitMsPerSecondSetting(const QString& settingsPath)
{
    return IniReadPositiveNumber(settingsPath, Section, QStringLiteral("RetryWaitMsPerSecond"),
                                 DefaultRetryWaitMsPerSecond);
}
