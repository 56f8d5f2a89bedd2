#include "app/TMainForm.h"

#include "adif/CodePage.h"
#include "download/DownloadSettings.h"
#include "settings/FileTest.h"
#include "settings/IniFile.h"
#include "settings/SecretStore.h"
#include "settings/SettingsLocation.h"
#include "settings/UserRegistryKey.h"

#include <QLineEdit>
#include <QSpinBox>

#include <exception>

namespace {

const QString Section = QStringLiteral("Settings");
const QString DxKeeperKey =
    QStringLiteral("\\Software\\VB and VBA Program Settings\\DXKeeper\\Configuration");

} // namespace

QString TMainForm::SettingsFilePath() const
{
    return SettingsFilePathFor(programPath);
}

void TMainForm::LoadSettings()
{
    const QString ini = SettingsFilePath();
    userEdit->setText(IniReadString(ini, Section, QStringLiteral("Call"), {}));

    QString password;
    const SecretStore::Status stored = SecretStore(ini).Read(password);
    passwordStorageAvailable = stored != SecretStore::Status::Unavailable;
    if (!passwordStorageAvailable)
        Log("The password will not be remembered: no secure storage is available.");
    if (stored != SecretStore::Status::Found)
        password = IniReadString(ini, Section, QStringLiteral("Password"), {});
    passwordEdit->setText(password);

    creditFileEdit->setText(IniReadString(ini, Section, QStringLiteral("AdifFile"),
                                          DefaultCreditFilePath(programPath)));
    logbookEdit->setText(IniReadString(ini, Section, QStringLiteral("LogbookFile"), {}));
    try {
        dxccAccountEdit->setValue(DxccAccountSetting(ini));
    } catch (const std::exception& e) {
        dxccAccountEdit->setValue(DefaultDxccAccount);
        invalidDxccAccount = QString::fromUtf8(e.what());
        Log(ToAnsi(invalidDxccAccount));
    }
}

void TMainForm::LoadLogbookDefaults()
{
    const auto key = UserRegistryKey::Open(DxKeeperKey);
    if (!key)
        return;
    if (userEdit->text().isEmpty())
        userEdit->setText(key->ReadString(QStringLiteral("LotWUser")));
    if (passwordEdit->text().isEmpty())
        passwordEdit->setText(key->ReadString(QStringLiteral("LotWPassword")));
    if (!FileExists(logbookEdit->text())) {
        const QString logbook = key->ReadString(QStringLiteral("LogPathname"));
        logbookEdit->setText(logbook.isEmpty() ? logbook : UserRegistryKey::LocalPath(logbook));
    }
}

void TMainForm::SaveSettings()
{
    const QString ini = SettingsFilePath();
    IniWriteString(ini, Section, QStringLiteral("Call"), userEdit->text());
    // Where no secure storage answers, the password stays only in the field, and an older
    // "Password" key is left as it was found.
    if (passwordStorageAvailable && SecretStore(ini).Write(passwordEdit->text()))
        IniRemoveKey(ini, Section, QStringLiteral("Password"));
    IniWriteString(ini, Section, QStringLiteral("AdifFile"), creditFileEdit->text());
    IniWriteString(ini, Section, QStringLiteral("LogbookFile"), logbookEdit->text());
    if (invalidDxccAccount.isEmpty())
        IniWriteString(ini, Section, QStringLiteral("DxccAccount"),
                       QString::number(dxccAccountEdit->value()));
}
