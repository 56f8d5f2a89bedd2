#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

class CreditLinkList;

// What each QSO detail page gave, kept between downloads so that a re-run loads only the
// pages it has not read before. One file per LoTW account, DXCC account and server, keyed by the
// detail page's link; each entry holds the page's labelled rows (label and value, in page order),
// not the finished record, so a later change of the record rules still applies to them.
//
// The file is versioned and replaced as a whole on every save. A damaged file, one of another
// account (LoTW or DXCC) or server, or one written by a newer version is treated as empty.
class DetailPageCache
{
public:
    using Rows = QList<QPair<QByteArray, QByteArray>>;

    // The cache of this account and server in the user's cache folder. The first DXCC account
    // keeps the name it had before there were others.
    static constexpr int FirstDxccAccount = 1;
    static QString DefaultPath(const QByteArray& account, const QString& baseAddress,
                               int dxccAccount = FirstDxccAccount);

    DetailPageCache(QString path, const QByteArray& account, const QString& baseAddress,
                    int dxccAccount = FirstDxccAccount);

    const QString& Path() const { return path; }

    // Reads the file. Returns why it could not be used ("it is damaged", ...) or an empty text
    // when it was read or there is none yet; the cache is empty after a failure.
    QString Load();
    // Writes the file; throws std::runtime_error when it cannot be written.
    void Save() const;

    const Rows* Find(const QByteArray& link) const;
    void Store(const QByteArray& link, Rows rows);
    // Drops every entry whose link is not in the list (credits withdrawn since).
    void KeepOnly(const CreditLinkList& links);
    void Clear() { entries.clear(); }
    int Count() const { return int(entries.size()); }

    // Version 1 files, which hold no DXCC account, belong to the first.
    static constexpr quint32 Version = 2;

private:
    QString path;
    QByteArray account;
    QByteArray baseAddress;
    quint32 dxccAccount;
    QHash<QByteArray, Rows> entries;
};
