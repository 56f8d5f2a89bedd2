#include "app/TMainForm.h"

#include "settings/FileTest.h"
#include "settings/IniFile.h"
#include "settings/SecretStore.h"
#include "settings/SettingsLocation.h"
#include "settings/WineRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace {

const QString Section = QStringLiteral("Settings");
const QString DxKeeperKey =
    QStringLiteral("\\Software\\VB and VBA Program Settings\\DXKeeper\\Configuration");

QString WithExtension(const QString& programPath, const QString& extension)
{
    const QFileInfo program(programPath);
    return QDir::toNativeSeparators(program.absolutePath() + u'/' + program.completeBaseName() +
                                    extension);
}

} // namespace

QString TMainForm::SettingsFilePath() const
{
    return SettingsFilePathFor(programPath);
}

void TMainForm::LoadSettings()
{
    const QString ini = SettingsFilePath();
    Edit1->setText(IniReadString(ini, Section, QStringLiteral("Call"), {}));

    QString password;
    const SecretStore::Status stored = SecretStore(ini).Read(password);
    passwordStorageAvailable = stored != SecretStore::Status::Unavailable;
    if (!passwordStorageAvailable)
        Log("The password will not be remembered: no secure storage is available.");
    if (stored != SecretStore::Status::Found)
        password = IniReadString(ini, Section, QStringLiteral("Password"), {});
    Edit2->setText(password);

    Edit3->setText(IniReadString(ini, Section, QStringLiteral("AdifFile"),
                                 WithExtension(programPath, QStringLiteral(".adi"))));
    Edit4->setText(IniReadString(ini, Section, QStringLiteral("LogbookFile"), {}));
}

void TMainForm::LoadLogbookDefaults()
{
    const auto key = WineRegistryKey::Open(DxKeeperKey);
    if (!key)
        return;
    if (Edit1->text().isEmpty())
        Edit1->setText(key->ReadString(QStringLiteral("LotWUser")));
    if (Edit2->text().isEmpty())
        Edit2->setText(key->ReadString(QStringLiteral("LotWPassword")));
    if (!FileExists(Edit4->text())) {
        const QString logbook = key->ReadString(QStringLiteral("LogPathname"));
        Edit4->setText(logbook.isEmpty() ? logbook : WineRegistryKey::MapDosPath(logbook));
    }
}

void TMainForm::SaveSettings()
{
    const QString ini = SettingsFilePath();
    IniWriteString(ini, Section, QStringLiteral("Call"), Edit1->text());
    // Where no secure storage answers, the password stays only in the field, and an older
    // "Password" key is left as it was found.
    if (passwordStorageAvailable && SecretStore(ini).Write(Edit2->text()))
        IniRemoveKey(ini, Section, QStringLiteral("Password"));
    IniWriteString(ini, Section, QStringLiteral("AdifFile"), Edit3->text());
    IniWriteString(ini, Section, QStringLiteral("LogbookFile"), Edit4->text());
}
