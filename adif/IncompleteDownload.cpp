/*
 * Keeps the digest of an incompletely downloaded credit file in a small file beside the previous
 * credit lines. Record writes that fact or removes it, and Wrote compares it with the credit
 * file's current digest, so any change to the credit file breaks the match.
 */
#include "adif/IncompleteDownload.h"

#include "adif/SafeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <optional>

namespace {

std::optional<QByteArray> DigestOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A read failure part-way gives no digest rather than a digest of part of the file.
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result().toHex();
}

} // namespace

QString IncompleteDownload::PathBeside(const QString& previousPath)
{
    const QFileInfo info(previousPath);
    // completeBaseName drops only the last suffix: "abc.adi" gives "abc-incomplete.txt" in the
    // same folder.
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-incomplete.txt"));
}

void IncompleteDownload::Record(const QString& previousPath, const QString& creditFile,
                                bool complete)
{
    const QString path = PathBeside(previousPath);
    // A complete download and a credit file that cannot be read both lead to removing the fact.
    const std::optional<QByteArray> digest = complete ? std::nullopt : DigestOf(creditFile);
    if (!digest) {
        if (QFile::remove(path))
            SyncFolderOf(path);
        return;
    }
    try {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Stored as lowercase hex with a newline; Wrote trims the newline before comparing.
        ReplaceFileContents(path, *digest + '\n');
    } catch (const std::exception&) {
        QFile::remove(path); // no fact rather than a stale one
    }
}

bool IncompleteDownload::Wrote(const QString& previousPath, const QString& creditFile)
{
    QFile fact(PathBeside(previousPath));
    if (!fact.open(QIODevice::ReadOnly))
        return false;
    // At most 256 bytes are read, more than the 64 hex characters of a SHA-256 digest need.
    const QByteArray kept = fact.read(256).trimmed();
    const std::optional<QByteArray> digest = DigestOf(creditFile);
    return !kept.isEmpty() && digest && *digest == kept;
}
