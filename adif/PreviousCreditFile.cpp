/*
 * Derives cache file names from a digest of the credit file's absolute, cleaned path, extended by
 * the account for any account other than the first. These names are used for the kept older lines
 * (".adi") and for the writer note (".writer"). PathFor without an account reads the note to
 * choose whose lines Read loads, so NoteWriter must have run for another account's lines to be
 * found. Keep and Forget write and remove the lines per account.
 */
#include "adif/PreviousCreditFile.h"

#include "adif/AdifFile.h"
#include "adif/SafeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <exception>

namespace {

constexpr int NameDigits = 24;       // of the digest of the credit file's path
constexpr qint64 MaxNoteBytes = 4096; // a user name and a number
constexpr int FirstAccount = 1;

// Only the first 24 hex characters of the SHA-256 digest name the file, so the same key always
// gives the same name, directly in the cache location.
QString CacheFile(const QByteArray& key, const QString& suffix)
{
    // The name is a digest, so that the credit file's path cannot shape it.
    const QByteArray name =
        QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(NameDigits);
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/previous-credits-") + QString::fromLatin1(name) + suffix;
}

QByteArray PathKey(const QString& creditFile)
{
    // absoluteFilePath and cleanPath make different spellings of one path, such as "dir/../x.adi",
    // give the same key; spellings that differ in letter case still give different keys.
    return QDir::cleanPath(QFileInfo(creditFile).absoluteFilePath()).toUtf8();
}

QString NotePath(const QString& creditFile)
{
    return CacheFile(PathKey(creditFile), QStringLiteral(".writer"));
}

} // namespace

bool PreviousCreditFile::Writer::Same(const QByteArray& otherUser, int otherAccount) const
{
    // User names are compared as Latin-1 text ignoring case, so "k1abc" and "K1ABC" count as the
    // same writer.
    return dxccAccount == otherAccount &&
           QString::fromLatin1(user).compare(QString::fromLatin1(otherUser), Qt::CaseInsensitive) ==
               0;
}

QString PreviousCreditFile::PathFor(const QString& creditFile, int dxccAccount)
{
    // The first account keeps the name it had before there were others.
    QByteArray key = PathKey(creditFile);
    if (dxccAccount != FirstAccount)
        key += "\naccount " + QByteArray::number(dxccAccount);
    return CacheFile(key, QStringLiteral(".adi"));
}

QString PreviousCreditFile::PathFor(const QString& creditFile)
{
    const std::optional<Writer> writer = LastWriter(creditFile);
    // Without a note, or with one that cannot be read, the first account's file is used.
    return PathFor(creditFile, writer ? writer->dxccAccount : FirstAccount);
}

void PreviousCreditFile::Keep(const QString& creditFile, const QByteArrayList& olderLines,
                              int dxccAccount)
{
    const QString path = PathFor(creditFile, dxccAccount);
    // The cache folder may not exist yet; SaveAdifLines throws when the save fails.
    QDir().mkpath(QFileInfo(path).absolutePath());
    SaveAdifLines(olderLines, path);
}

void PreviousCreditFile::Forget(const QString& creditFile, int dxccAccount)
{
    const QString path = PathFor(creditFile, dxccAccount);
    // The folder is synced only when a file was actually removed.
    if (QFile::remove(path))
        SyncFolderOf(path);
}

std::optional<QByteArrayList> PreviousCreditFile::Read(const QString& creditFile)
{
    const QString path = PathFor(creditFile);
    // A missing file means nothing was kept; a load failure is also reported as none.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QByteArrayList lines;
    try {
        LoadAdifLines(lines, path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return lines;
}

void PreviousCreditFile::NoteWriter(const QString& creditFile, const Writer& writer)
{
    const QString path = NotePath(creditFile);
    try {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Two lines, the user and then the account, each ending in a newline; LastWriter splits on
        // '\n' and reads the first two.
        ReplaceFileContents(path, writer.user + '\n' + QByteArray::number(writer.dxccAccount) + '\n');
    } catch (const std::exception&) {
    }
}

std::optional<PreviousCreditFile::Writer> PreviousCreditFile::LastWriter(const QString& creditFile)
{
    QFile file(NotePath(creditFile));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reading at most MaxNoteBytes bounds how much of an oversized note is read. With its final
    // newline, a well-formed note splits into three pieces, the last of them empty.
    const QByteArrayList lines = file.read(MaxNoteBytes).split('\n');
    if (lines.size() < 2)
        return std::nullopt;
    bool ok = false;
    Writer writer{lines.at(0), lines.at(1).toInt(&ok)};
    // A second line that is not a number, or an account below 1, gives no writer.
    if (!ok || writer.dxccAccount < FirstAccount)
        return std::nullopt;
    return writer;
}
