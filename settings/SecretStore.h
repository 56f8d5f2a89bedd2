#pragma once

#include <QString>

// The program's password entry in the platform's secret storage: the Secret Service (GNOME
// Keyring, KWallet) through QtKeychain on Linux, a generic credential of the user's Credential
// Manager on Windows. Each entry is keyed by the settings file's full path, so two copies of
// the program never share a password.
//
// On Linux the calls wait for the storage by processing events (never a nested event loop,
// which returns at once after the last window has closed), up to a time limit.
class SecretStore
{
public:
    enum class Status
    {
        Found,
        NotFound,
        Unavailable
    };

    explicit SecretStore(const QString& settingsFilePath);

    Status Read(QString& password) const;
    // False when no storage answered.
    bool Write(const QString& password) const;

    static constexpr int TimeoutMs = 20000;

private:
    QString key;
};
