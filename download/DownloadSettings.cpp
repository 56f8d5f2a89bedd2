/*
 * Reads the download's own keys from the "Settings" section of the settings file, each falling
 * back to a default when the key is missing. DxccAccount is the only one that raises on a bad
 * value. The credit file path of an account other than the first is derived from the first
 * account's path when its own key is missing.
 */
#include "download/DownloadSettings.h"

#include "settings/IniFile.h"

#include <QFileInfo>

#include <stdexcept>

namespace {

const QString Section = QStringLiteral("Settings");
constexpr int DefaultPageTimeoutSeconds = 60;
constexpr int DefaultRetryWaitMsPerSecond = 1000;
const char* const DefaultLotwBaseAddress = "https://lotw.arrl.org";
const QString DxccAccountKey = QStringLiteral("DxccAccount");
const QString FirstCreditFileKey = QStringLiteral("AdifFile");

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

// "  3 " gives 3; "0", "-2", "3a" and an empty text give 0, which callers take as invalid.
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
    // A missing key gives the default, but a key present with an empty value parses to 0 and
    // raises.
    if (!IniHasKey(settingsPath, Section, DxccAccountKey))
        return DefaultDxccAccount;
    const QString value = IniReadString(settingsPath, Section, DxccAccountKey, {});
    const int account = ParseDxccAccount(value);
    if (account == 0)
        throw std::runtime_error(InvalidDxccAccountMessage(value).toStdString());
    return account;
}

QString CreditFileKey(int dxccAccount)
{
    // Values of 1 or less use the first key; account 3 gives "AdifFileAccount3".
    return dxccAccount <= DefaultDxccAccount
               ? FirstCreditFileKey
               : FirstCreditFileKey + QStringLiteral("Account") + QString::number(dxccAccount);
}

QString DefaultAccountCreditFile(const QString& firstAccountFile, int dxccAccount)
{
    if (dxccAccount <= DefaultDxccAccount)
        return firstAccountFile;
    // The folder as it was written, so that the path keeps its separators.
    const QFileInfo first(firstAccountFile);
    // For "C:/logs/credits.adi" and account 2 the folder is "C:/logs/" and the result
    // "C:/logs/credits-account-2.adi"; the extension is always ".adi", whatever the first file's
    // extension is.
    const QString folder = firstAccountFile.left(firstAccountFile.size() - first.fileName().size());
    return folder + first.completeBaseName() + QStringLiteral("-account-") +
           QString::number(dxccAccount) + QStringLiteral(".adi");
}

QString CreditFileSetting(const QString& settingsPath, int dxccAccount,
                          const QString& defaultFirst)
{
    const QString key = CreditFileKey(dxccAccount);
    // The account's own key is returned even with an empty value; only the first account's value
    // below falls back to defaultFirst.
    if (IniHasKey(settingsPath, Section, key))
        return IniReadString(settingsPath, Section, key, {});
    const QString first = IniReadString(settingsPath, Section, FirstCreditFileKey, defaultFirst);
    return DefaultAccountCreditFile(first.isEmpty() ? defaultFirst : first, dxccAccount);
}
