/*
 * Loads the window's fields from the INI file and writes them back, keeping the password in secure
 * storage where it answers and taking registry values for fields left empty. Credit file paths are
 * kept per DXCC account in accountCreditFiles; the field shows only shownAccount's, so each switch
 * and each save first stores the field's text under that account. StorePassword yields one of
 * three outcomes, and SaveSettings turns each into the INI keys it removes or writes.
 */
#include "app/TMainForm.h"

#include "adif/CodePage.h"
#include "download/DownloadSettings.h"
#include "settings/FileTest.h"
#include "settings/IniFile.h"
#include "settings/SecretStore.h"
#include "settings/SettingsLocation.h"
#include "settings/UserRegistryKey.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include <exception>

namespace {

const QString Section = QStringLiteral("Settings");
const QString DxKeeperKey =
    QStringLiteral("\\Software\\VB and VBA Program Settings\\DXKeeper\\Configuration");
// The window's position and size: "left,top,width,height".
const QString WindowKey = QStringLiteral("Window");
// Written when the secret storage did not answer as the program ended.
const QString PasswordNotSavedKey = QStringLiteral("PasswordNotSaved");
// Turns PasswordWaitAtCloseMs into whole seconds by integer division, so 2500 ms shows as 2 s.
constexpr int MsPerSecond = 1000;

// A wrong count of parts, a part that is not an integer, or a width or height of zero or less
// gives no place; "10, 20, 640, 480" gives QRect(10, 20, 640, 480), but "10,20,0,480" gives none.
std::optional<QRect> ParsePlace(const QString& text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 4)
        return std::nullopt;
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

// Where another account's credit file lies when the settings name none: beside the first's.
QString AccountDefault(const QString& firstAccountFile, const QString& programPath, int account)
{
    // With no first-account file set, the default path from the program's location is the base.
    return DefaultAccountCreditFile(
        firstAccountFile.isEmpty() ? DefaultCreditFilePath(programPath) : firstAccountFile, account);
}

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
    const SecretStore::Status stored = secrets->Read(password);
    // Any status but Unavailable keeps storing possible.
    passwordStorageAvailable = stored != SecretStore::Status::Unavailable;
    if (!passwordStorageAvailable)
        Log("The password will not be remembered: no secure storage is available.");
    // Only a password found in the secure storage counts as stored; a password from the INI file
    // is shown, but storedPassword stays without a value, so StorePassword writes it later.
    if (stored == SecretStore::Status::Found)
        storedPassword = password;
    else
        password = IniReadString(ini, Section, QStringLiteral("Password"), {});
    passwordEdit->setText(password);
    if (IniHasKey(ini, Section, PasswordNotSavedKey))
        Log(QStringLiteral("The password was not saved when the program last ended: the secure "
                           "storage did not answer within %1 s.")
                .arg(PasswordWaitAtCloseMs / MsPerSecond)
                .toLatin1());

    logbookEdit->setText(IniReadString(ini, Section, QStringLiteral("LogbookFile"), {}));
    int account = DefaultDxccAccount;
    try {
        // A bad DxccAccount setting is logged and kept: the first account is shown, RunDownload
        // refuses to start, and SaveSettings leaves the key as found.
        account = DxccAccountSetting(ini);
    } catch (const std::exception& e) {
        invalidDxccAccount = QString::fromUtf8(e.what());
        Log(ToAnsi(invalidDxccAccount));
    }
    // The field shows the credit file of the account; the first account's is kept aside.
    accountCreditFiles.clear();
    // The first account's file is always loaded, since the other accounts' default paths derive
    // from it when they are shown or saved.
    accountCreditFiles[DefaultDxccAccount] =
        IniReadString(ini, Section, CreditFileKey(DefaultDxccAccount),
                      DefaultCreditFilePath(programPath));
    {
        // The spin box emits no change signal while it is set here; shownAccount is assigned right
        // after.
        const QSignalBlocker quiet(dxccAccountEdit);
        dxccAccountEdit->setValue(account);
    }
    shownAccount = account;
    if (account != DefaultDxccAccount)
        accountCreditFiles[account] =
            CreditFileSetting(ini, account, DefaultCreditFilePath(programPath));
    creditFileEdit->setText(accountCreditFiles[account]);
    savedPlace = ParsePlace(IniReadString(ini, Section, WindowKey, {}));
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
    // The logbook path is replaced whenever the current one names no existing file, even by an
    // empty registry value, which clears the field.
    if (!FileExists(logbookEdit->text())) {
        const QString logbook = key->ReadString(QStringLiteral("LogPathname"));
        logbookEdit->setText(logbook.isEmpty() ? logbook : UserRegistryKey::LocalPath(logbook));
    }
}

TMainForm::PasswordSaving TMainForm::StorePassword(int waitMs)
{
    // Without secure storage nothing is written, and SaveSettings leaves any older INI password in
    // place.
    if (!passwordStorageAvailable)
        return PasswordSaving::NotStored;
    const QString password = passwordEdit->text();
    // An unchanged password needs no write, so the keyring is not asked again.
    if (storedPassword == password)
        return PasswordSaving::Stored;
    // An empty password without an entry reads back as it is; storing it could only make the
    // desktop ask for a keyring to be created.
    if (!storedPassword && password.isEmpty() &&
        !IniHasKey(SettingsFilePath(), Section, QStringLiteral("Password")))
        return PasswordSaving::Stored;
    // Wait gives up after waitMs; NoAnswer then leaves storedPassword as it was, so a later call
    // tries the write again.
    const std::shared_ptr<const SecretStore::WriteAnswer> answer = secrets->StartWrite(password);
    if (!SecretStore::Wait(*answer, waitMs))
        return PasswordSaving::NoAnswer;
    if (!answer->Stored)
        return PasswordSaving::NotStored;
    storedPassword = password;
    return PasswordSaving::Stored;
}

void TMainForm::SaveSettings()
{
    // The settings file first: the secret storage may keep the program waiting.
    const QString ini = SettingsFilePath();
    IniWriteString(ini, Section, QStringLiteral("Call"), userEdit->text());
    // The field's current text is kept for the shown account before the map is written.
    accountCreditFiles[shownAccount] = creditFileEdit->text();
    for (const auto& [account, path] : accountCreditFiles) {
        // Another account's file where its default lies needs no key: it follows the first's.
        const QString key = CreditFileKey(account);
        // An account other than the first whose path equals AccountDefault of the first's file
        // loses its key, so a later move of the first file carries that default along.
        if (account != DefaultDxccAccount &&
            path == AccountDefault(accountCreditFiles[DefaultDxccAccount], programPath, account))
            IniRemoveKey(ini, Section, key);
        else
            IniWriteString(ini, Section, key, path);
    }
    IniWriteString(ini, Section, QStringLiteral("LogbookFile"), logbookEdit->text());
    // A setting that failed to parse is left as found rather than overwritten with the spin box's
    // value.
    if (invalidDxccAccount.isEmpty())
        IniWriteString(ini, Section, QStringLiteral("DxccAccount"),
                       QString::number(dxccAccountEdit->value()));
    if (placed) {
        // When the window is maximized or full screen, normalGeometry keeps the place it returns
        // to.
        const QRect place =
            isMaximized() || isFullScreen() ? normalGeometry() : QRect(pos(), size());
        IniWriteString(ini, Section, WindowKey,
                       QStringLiteral("%1,%2,%3,%4")
                           .arg(place.x())
                           .arg(place.y())
                           .arg(place.width())
                           .arg(place.height()));
    }
    // Where no secure storage answers, the password stays only in the field, and an older
    // "Password" key is left as it was found.
    switch (StorePassword(PasswordWaitAtCloseMs)) {
    case PasswordSaving::Stored:
        IniRemoveKey(ini, Section, QStringLiteral("Password"));
        IniRemoveKey(ini, Section, PasswordNotSavedKey);
        break;
    case PasswordSaving::NoAnswer:
        IniWriteString(ini, Section, PasswordNotSavedKey,
                       QStringLiteral("the secure storage did not answer"));
        break;
    case PasswordSaving::NotStored: // not for want of an answer: the note would mislead
        IniRemoveKey(ini, Section, PasswordNotSavedKey);
        break;
    }
}

void TMainForm::ShowAccountCreditFile(int account)
{
    if (account == shownAccount)
        return;
    accountCreditFiles[shownAccount] = creditFileEdit->text();
    shownAccount = account;
    // An account seen before gets back the path kept for it, including edits not yet saved.
    const auto known = accountCreditFiles.find(account);
    if (known != accountCreditFiles.end()) {
        creditFileEdit->setText(known->second);
        return;
    }
    const QString ini = SettingsFilePath();
    const QString key = CreditFileKey(account);
    // Otherwise the INI key when present, even if empty, else the default beside the first
    // account's file.
    creditFileEdit->setText(
        IniHasKey(ini, Section, key)
            ? IniReadString(ini, Section, key, {})
            : AccountDefault(accountCreditFiles[DefaultDxccAccount], programPath, account));
}
