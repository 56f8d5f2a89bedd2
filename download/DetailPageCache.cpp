/*
 * Reads and writes one account's detail page cache file. The file holds a magic line, a version,
 * the account, server and DXCC account, an entry count, then each link with its rows, all as
 * QDataStream fields, followed by a SHA-256 digest of everything before it. Load checks the layers
 * in order (magic and size, version, digest, header, then each entry) and fills entries only once
 * the whole file has passed. Save writes the same layout. Find, Store, KeepOnly and Clear work on
 * the in-memory hash between Load and Save.
 */
#include "download/DetailPageCache.h"

#include "adif/CreditLinkList.h"
#include "adif/SafeFile.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QByteArray Magic = "DXCC-CREDITS DETAIL PAGES\n";
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_4;
constexpr int DigestSize = 32;      // SHA-256
constexpr quint32 FirstVersion = 1; // without the DXCC account

QByteArray Digest(const QByteArray& bytes, qsizetype size)
{
    return QCryptographicHash::hash(QByteArrayView(bytes.constData(), size),
                                    QCryptographicHash::Sha256);
}

} // namespace

QString DetailPageCache::DefaultPath(const QByteArray& account, const QString& baseAddress,
                                     int dxccAccount)
{
    // The name is a digest, so that no user name or address can shape the path.
    QByteArray key = account.toUpper() + '\n' + baseAddress.toUtf8();
    // Only other accounts add their number: account 1 hashes just account and address, while
    // account 3 adds "\n3", which gives it a different name.
    if (dxccAccount != FirstDxccAccount)
        key += '\n' + QByteArray::number(dxccAccount);
    // 24 hex digits are the first 12 bytes of the digest.
    const QByteArray name =
        QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24);
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/detail-pages-") + QString::fromLatin1(name) + QStringLiteral(".cache");
}

// The account is upper-cased here, as in DefaultPath, so Load's comparison with the stored account
// ignores the case it was typed in.
DetailPageCache::DetailPageCache(QString path, const QByteArray& account,
                                 const QString& baseAddress, int dxccAccount)
    : path(std::move(path)), account(account.toUpper()), baseAddress(baseAddress.toUtf8()),
      dxccAccount(quint32(dxccAccount))
{
}

QString DetailPageCache::Load()
{
    // Cleared first, so every early return below leaves the cache empty.
    entries.clear();
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be read");
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("it cannot be read");

    const QString damaged = QStringLiteral("it is damaged");
    // Shorter than the magic line, a 4-byte version and the digest, a file cannot hold the fields
    // read below.
    if (!bytes.startsWith(Magic) || bytes.size() < Magic.size() + 4 + DigestSize)
        return damaged;
    QDataStream in(bytes);
    in.setVersion(StreamVersion);
    in.skipRawData(int(Magic.size()));
    quint32 version = 0;
    in >> version;
    // Tested before the digest, so a newer file gives this reason rather than "damaged".
    if (version > Version)
        return QStringLiteral("it was written by a newer version of the program");
    const qsizetype bodyEnd = bytes.size() - DigestSize;
    // Version 0 is refused; the last 32 bytes must be the digest of all bytes before them.
    if (version < FirstVersion || Digest(bytes, bodyEnd) != bytes.mid(bodyEnd))
        return damaged;

    QByteArray fileAccount, fileBase;
    // Version 1 files hold no DXCC account, so they keep this value and match only account 1.
    quint32 fileDxccAccount = FirstDxccAccount;
    quint32 count = 0;
    in >> fileAccount >> fileBase;
    if (version >= Version)
        in >> fileDxccAccount;
    in >> count;
    if (in.status() != QDataStream::Ok)
        return damaged;
    if (fileAccount != account || fileBase != baseAddress || fileDxccAccount != dxccAccount)
        return QStringLiteral("it belongs to another account or server");
    // Entries go into a local hash, so a file that fails partway never reaches entries.
    QHash<QByteArray, Rows> read;
    for (quint32 i = 0; i < count; ++i) {
        QByteArray link;
        quint32 rowCount = 0;
        in >> link >> rowCount;
        // Reading past bodyEnd would mean the fields ran into the digest bytes.
        if (in.status() != QDataStream::Ok || in.device()->pos() > bodyEnd)
            return damaged;
        Rows rows;
        // Capped so that a damaged row count cannot force a huge allocation before the stream
        // fails.
        rows.reserve(qsizetype(std::min<quint32>(rowCount, 256)));
        for (quint32 r = 0; r < rowCount && in.status() == QDataStream::Ok; ++r) {
            QPair<QByteArray, QByteArray> row;
            in >> row.first >> row.second;
            rows.append(std::move(row));
        }
        if (in.status() != QDataStream::Ok || in.device()->pos() > bodyEnd)
            return damaged;
        // A link that appears twice keeps its last rows.
        read.insert(link, std::move(rows));
    }
    // Bytes left between the last entry and the digest count as damage.
    if (in.device()->pos() != bodyEnd)
        return damaged;
    entries = std::move(read);
    return {};
}

void DetailPageCache::Save() const
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(StreamVersion);
        out.writeRawData(Magic.constData(), int(Magic.size()));
        // Version is always written, so a version 1 file that was loaded is saved as version 2.
        out << Version << account << baseAddress << dxccAccount << quint32(entries.size());
        // In link order, so that the same entries always give the same file.
        QList<QByteArray> links = entries.keys();
        std::sort(links.begin(), links.end());
        for (const QByteArray& link : links) {
            const Rows& rows = entries[link];
            out << link << quint32(rows.size());
            for (const auto& row : rows)
                out << row.first << row.second;
        }
    }
    // The digest covers every byte written, matching Load's Digest(bytes, bodyEnd).
    bytes += Digest(bytes, bytes.size());
    // The cache folder may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    ReplaceFileContents(path, bytes);
}

const DetailPageCache::Rows* DetailPageCache::Find(const QByteArray& link) const
{
    const auto it = entries.constFind(link);
    // The pointer points into the hash, so a later Store, KeepOnly, Clear or Load can invalidate
    // it.
    return it == entries.constEnd() ? nullptr : &it.value();
}

void DetailPageCache::Store(const QByteArray& link, Rows rows)
{
    // A link already present has its rows replaced.
    entries.insert(link, std::move(rows));
}

void DetailPageCache::KeepOnly(const CreditLinkList& links)
{
    QSet<QByteArray> wanted;
    for (int i = 0; i < links.Count(); ++i)
        wanted.insert(links.At(i));
    entries.removeIf([&](const auto& entry) { return !wanted.contains(entry.key()); });
}
