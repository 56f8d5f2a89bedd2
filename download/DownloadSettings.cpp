#include "download/DownloadSettings.h"

#include "settings/IniFile.h"

#include <stdexcept>

namespace {

const QString Section = QStringLiteral("Settings");
constexpr int DefaultPageTimeoutSeconds = 60;
constexpr int DefaultRetryWaitMsPerSecond = 1000;
const char* const DefaultLotwBaseAddress = "https://lotw.arrl.org";
const QString DxccAccountKey = QStringLiteral("DxccAccount");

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

int ParseDxccAccount(const QString& text)
{
    bool ok = false;
    const int account = text.trimmed().toInt(&ok);
    return ok && account >= 1 ? account : 0;
}

QString InvalidDxccAccountMessage(const QString& value)
{
    return QStringLiteral("The setting DxccAccount=\"%1\" is not a DXCC account number (a whole "
                          "number of 1 or more).")
        .arg(value);
}

int DxccAccountSetting(const QString& settingsPath)
{
    if (!IniHasKey(settingsPath, Section, DxccAccountKey))
        return DefaultDxccAccount;
    const QString value = IniReadString(settingsPath, Section, DxccAccountKey, {});
    const int account = ParseDxccAccount(value);
    if (account == 0)
        throw std::runtime_error(InvalidDxccAccountMessage(value).toStdString());
    return account;
}
