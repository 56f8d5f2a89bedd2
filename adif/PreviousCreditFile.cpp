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

constexpr int NameDigits = 24; // of the digest of the credit file's path

} // namespace

QString PreviousCreditFile::PathFor(const QString& creditFile)
{
    // The name is a digest, so that the credit file's path cannot shape it.
    const QByteArray key = QDir::cleanPath(QFileInfo(creditFile).absoluteFilePath()).toUtf8();
    const QByteArray name =
        QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(NameDigits);
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/previous-credits-") + QString::fromLatin1(name) +
           QStringLiteral(".adi");
}

void PreviousCreditFile::Keep(const QString& creditFile, const QByteArrayList& olderLines)
{
    const QString path = PathFor(creditFile);
    QDir().mkpath(QFileInfo(path).absolutePath());
    SaveAdifLines(olderLines, path);
}

void PreviousCreditFile::Forget(const QString& creditFile)
{
    const QString path = PathFor(creditFile);
    if (QFile::remove(path))
        SyncFolderOf(path);
}

std::optional<QByteArrayList> PreviousCreditFile::Read(const QString& creditFile)
{
    const QString path = PathFor(creditFile);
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
