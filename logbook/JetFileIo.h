#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

class NativeFile;

// The file operations of the page file and the journal. Every change goes through JetCutPoint;
// every failure is a std::runtime_error whose text ends with the system's reason.
namespace JetFileIo {

// Writes all of `bytes` at `at`; `what` names it in the error ("page 12 of \"x.mdb\"").
// `justBefore` runs after the cut point, right before the bytes are written; it may throw to stop
// the write.
void WriteAt(NativeFile& file, const QByteArray& bytes, qint64 at, const QString& what,
             const std::function<void()>& justBefore = {});
// Reads exactly `size` bytes at `at`.
QByteArray ReadAt(const NativeFile& file, qint64 at, int size, const QString& what);
void Truncate(NativeFile& file, qint64 size, const QString& what);
void Sync(NativeFile& file, const QString& what);
// Makes the creation or deletion of a file in the folder of `file` durable.
void SyncFolder(const QString& file);
// Deletes `path` and makes that durable.
void Remove(const QString& path, const QString& what);

} // namespace JetFileIo
