#pragma once

#include <QString>

#include <memory>

// The program's password entry in the platform's secret storage: the Secret Service (GNOME
// Keyring, KWallet) through QtKeychain on Linux, a generic credential of the user's Credential
// Manager on Windows. Each entry is keyed by the settings file's full path, so two copies of
// the program never share a password.
//
// On Linux the calls wait for the storage by handling events (an EventWait, which also works
// after the last window has closed), up to a time limit. A write can
// also be started and waited for apart, so that a caller can bound the wait more tightly.
class SecretStore
{
public:
    enum class Status
    {
        Found,
        NotFound,
        Unavailable
    };

    // The storage's answer to a write, filled in when it comes.
    struct WriteAnswer
    {
        bool Answered = false;
        bool Stored = false;
    };

    explicit SecretStore(const QString& settingsFilePath);
    virtual ~SecretStore();

    virtual Status Read(QString& password) const;
    // Starts storing the password; on Windows the answer is there on return.
    virtual std::shared_ptr<const WriteAnswer> StartWrite(const QString& password) const;
    // False when no storage answered within TimeoutMs, or it refused.
    bool Write(const QString& password) const;

    // Handles events until the answer has come or timeoutMs have passed; true when it came.
    static bool Wait(const WriteAnswer& answer, int timeoutMs);

    static constexpr int TimeoutMs = 20000;

protected:
    const QString& Key() const { return key; }

private:
    QString key;
};
