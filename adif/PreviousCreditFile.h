#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <optional>

// The lines of the credit file that the last download replaced, kept in the user's cache
// folder (never beside the credit file), so that the review can tell which credits are new
// since that download. They are kept per credit file and DXCC account, so that a download of one
// account is never compared with the credits of another. A first download, which replaced no
// file, removes them.
//
// Beside them lies the note of whose credits a credit file holds (the LoTW user and DXCC account
// of the download that wrote it last): a download compares only with a file of its own account.
class PreviousCreditFile
{
public:
    struct Writer
    {
        QByteArray user; // as the download was given it
        int dxccAccount = 1;
        // The same LoTW user (letter case does not count) and DXCC account.
        bool Same(const QByteArray& otherUser, int otherAccount) const;
    };

    // Where the lines kept for this credit file and DXCC account lie.
    static QString PathFor(const QString& creditFile, int dxccAccount);
    // Those of the account that downloaded into the credit file last (the first account when no
    // download of this program noted one).
    static QString PathFor(const QString& creditFile);

    // Keeps the lines of the older credit file, replacing what was kept before; throws
    // std::runtime_error when they cannot be written.
    static void Keep(const QString& creditFile, const QByteArrayList& olderLines,
                     int dxccAccount = 1);
    // There was no older credit file of this account: nothing is kept (failures are ignored).
    static void Forget(const QString& creditFile, int dxccAccount = 1);
    // The lines kept for the account that downloaded into the credit file last; none when no
    // download replaced an older file or they cannot be read.
    static std::optional<QByteArrayList> Read(const QString& creditFile);

    // Notes whose credits the credit file holds now (failures are ignored: without a note the
    // next download compares as before there were notes).
    static void NoteWriter(const QString& creditFile, const Writer& writer);
    // Whose credits the credit file holds; none when no download of this program noted it.
    static std::optional<Writer> LastWriter(const QString& creditFile);
};
