#pragma once

#include <QByteArrayList>
#include <QString>

#include <optional>

// The lines of the credit file that the last download replaced, kept in the user's cache
// folder (one file per credit file, never beside it), so that the review can tell which
// credits are new since that download. A first download, which replaced no file, removes them.
class PreviousCreditFile
{
public:
    // Where the lines kept for this credit file lie.
    static QString PathFor(const QString& creditFile);

    // Keeps the lines of the older credit file, replacing what was kept before; throws
    // std::runtime_error when they cannot be written.
    static void Keep(const QString& creditFile, const QByteArrayList& olderLines);
    // There was no older credit file: nothing is kept (failures are ignored).
    static void Forget(const QString& creditFile);
    // The lines kept; none when no download replaced an older file or they cannot be read.
    static std::optional<QByteArrayList> Read(const QString& creditFile);
};
