/*
 * Copies a file into a randomly named temporary file beside the target, flushes it, and renames it
 * over the target. Rotate shifts the numbered older copies first, so each Copy can take the plain
 * name. Every failure throws std::runtime_error naming the target.
 */
#include "logbook/FileBackup.h"

#include "platform/NativeFile.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <stdexcept>
#include <vector>

namespace {

// One mebibyte for each read and write.
constexpr qint64 CopyChunk = 1 << 20;
// The temporary file beside the target: "<target>.tmp-" and six random letters or digits.
constexpr int TemporaryLetters = 6;
// A new name is drawn only while the previous one already exists, and sixteen clashes in a row
// give up.
constexpr int TemporaryTries = 16;

[[noreturn]] void Fail(const QString& what, const QString& path, const QString& reason)
{
    throw std::runtime_error(
        QStringLiteral("Cannot write the backup %1: %2: %3").arg(path, what, reason).toStdString());
}

QString TemporaryName(const QString& target)
{
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString name = target + QStringLiteral(".tmp-");
    for (int i = 0; i < TemporaryLetters; ++i)
        name += letters.at(int(QRandomGenerator::global()->bounded(quint32(letters.size()))));
    return name;
}

} // namespace

void FileBackup::Copy(const QString& source, const QString& target)
{
    NativeFile in;
    if (!in.Open(source, NativeFile::Mode::Read))
        Fail(QStringLiteral("cannot read %1").arg(source), target, in.ErrorText());
    NativeFile out;
    QString tempName;
    for (int attempt = 0; attempt < TemporaryTries; ++attempt) {
        tempName = TemporaryName(target);
        // CreateNew fails on an existing name. When the failed name is absent, any other name
        // would fail the same way, so the loop stops and the open error is reported.
        if (out.Open(tempName, NativeFile::Mode::CreateNew) || !QFileInfo::exists(tempName))
            break; // made, or failed for another reason than a name taken
    }
    if (!out.IsOpen())
        Fail(QStringLiteral("cannot create a temporary file"), target, out.ErrorText());
    // Keep the logbook's permissions on its copy, before any of its bytes are in the copy.
    out.CopyPermissionsFrom(in);
    const auto failAndRemove = [&](const QString& what, const QString& reason) {
        out.Close();
        NativeFile::Remove(tempName, nullptr);
        Fail(what, target, reason);
    };

    std::vector<char> buffer(CopyChunk);
    // Each chunk is written at the offset it was read from, and a short read ends the copy. A 2.5
    // MiB file reads 1, 1 and 0.5 MiB; an empty file, or one of exactly 1 MiB, ends on a read of 0
    // bytes.
    for (qint64 at = 0;; at += CopyChunk) {
        const qint64 got = in.ReadAt(buffer.data(), CopyChunk, at);
        if (got < 0)
            failAndRemove(QStringLiteral("cannot read %1").arg(source), in.ErrorText());
        if (got > 0 && out.WriteAt(buffer.data(), got, at) != got)
            failAndRemove(QStringLiteral("cannot write"), out.ErrorText());
        if (got < CopyChunk)
            break;
    }
    // The sync comes before the rename, so the target never names a file whose bytes are not yet
    // on disk.
    if (!out.Sync())
        failAndRemove(QStringLiteral("cannot flush to disk"), out.ErrorText());
    if (!out.Close())
        failAndRemove(QStringLiteral("cannot flush to disk"), out.ErrorText());
    QString error;
    if (!NativeFile::Replace(tempName, target, &error))
        failAndRemove(QStringLiteral("cannot rename the temporary file"), error);
    // Make the rename itself durable.
    NativeFile::SyncFolder(QFileInfo(target).absolutePath(), nullptr);
}

QString FileBackup::Older(const QString& target, int age)
{
    // Older(target, 0) is the target itself, so Rotate's last move, age 1, renames the target to
    // "<target>.1".
    return age == 0 ? target : target + QLatin1Char('.') + QString::number(age);
}

void FileBackup::Rotate(const QString& target)
{
    // From the oldest up: a cut between two moves leaves every copy under one name or another.
    for (int age = Kept - 1; age > 0; --age) {
        // With Kept 5 the moves are .3 to .4, .2 to .3, .1 to .2, then target to .1, and the
        // replace onto .4 discards the oldest copy. A missing copy is skipped.
        const QString from = Older(target, age - 1);
        if (!QFileInfo::exists(from))
            continue;
        QString error;
        if (!NativeFile::Replace(from, Older(target, age), &error))
            Fail(QStringLiteral("cannot move the older backup %1 to %2")
                     .arg(from, Older(target, age)),
                 target, error);
    }
}
