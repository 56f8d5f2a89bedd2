/*
 * Keeps the password as a generic credential of the Windows Credential Manager, named by
 * TargetName from the settings file's path. Both calls finish before returning, so StartWrite
 * hands back an answer already marked as answered.
 */
#include "settings/SecretStore.h"

#include <windows.h>

#include <wincred.h> // after windows.h, whose types it uses

namespace {

// The generic credential of one settings file: "dxcc-credits:" and the file's full path.
std::wstring TargetName(const QString& key)
{
    return (QStringLiteral("dxcc-credits:") + key).toStdWString();
}

} // namespace

SecretStore::Status SecretStore::Read(QString& password) const
{
    PCREDENTIALW credential = nullptr;
    // Any failure other than a missing entry counts as the storage being unavailable.
    if (!CredReadW(TargetName(Key()).c_str(), CRED_TYPE_GENERIC, 0, &credential))
        return GetLastError() == ERROR_NOT_FOUND ? Status::NotFound : Status::Unavailable;
    // The blob holds UTF-16 units, so its byte count is halved. The text is copied before CredFree
    // releases the blob.
    password = QString::fromUtf16(reinterpret_cast<const char16_t*>(credential->CredentialBlob),
                                  qsizetype(credential->CredentialBlobSize / sizeof(char16_t)));
    CredFree(credential);
    return Status::Found;
}

std::shared_ptr<const SecretStore::WriteAnswer>
SecretStore::StartWrite(const QString& password) const
{
    auto answer = std::make_shared<WriteAnswer>();
    answer->Answered = true;
    std::wstring target = TargetName(Key());
    std::wstring user = Key().toStdWString();
    const qsizetype bytes = password.size() * qsizetype(sizeof(char16_t));
    // A password too large for a blob returns with Stored false, which Write reports as a failure.
    if (bytes > CRED_MAX_CREDENTIAL_BLOB_SIZE)
        return answer;
    CREDENTIALW credential = {};
    credential.Type = CRED_TYPE_GENERIC;
    // target and user must outlive CredWriteW, which reads through these pointers.
    credential.TargetName = target.data();
    credential.UserName = user.data();
    credential.CredentialBlobSize = DWORD(bytes);
    // CredWriteW only reads the blob.
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(const_cast<ushort*>(password.utf16()));
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE; // this user on this computer
    answer->Stored = CredWriteW(&credential, 0) != 0;
    return answer;
}
