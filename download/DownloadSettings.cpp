#include "download/DownloadSettings.h"

#include "settings/IniFile.h"

#include <exception>

namespace {

const QString Section = QStringLiteral("Settings");
constexpr int DefaultPageTimeoutSeconds = 60;
const char* const DefaultLotwBaseAddress = "https://lotw.arrl.org";

} // namespace

QString LotwBaseAddressSetting(const QString& settingsPath)
{
    return IniReadString(settingsPath, Section, QStringLiteral("LotwBaseAddress"),
                         QString::fromLatin1(DefaultLotwBaseAddress));
}

int PageTimeoutSetting(const QString& settingsPath)
{
    try {
        bool ok = false;
        const int configured =
            IniReadString(settingsPath, Section, QStringLiteral("PageTimeout"), {})
                .trimmed()
                .toInt(&ok);
        if (ok && configured > 0)
            return configured;
    } catch (const std::exception&) {
        // An unreadable settings file is reported where the other settings are read.
    }
    return DefaultPageTimeoutSeconds;
}
