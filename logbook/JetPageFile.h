#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A Jet database file opened for reading and writing whole 4,096-byte pages. Every failure is a
// std::runtime_error; a page that cannot be appended whole is cut off again.
class JetPageFile
{
public:
    // Throws "Cannot open the logbook ... for writing: ..." when the file cannot be opened.
    explicit JetPageFile(const QString& path);
    ~JetPageFile();
    JetPageFile(const JetPageFile&) = delete;
    JetPageFile& operator=(const JetPageFile&) = delete;

    const QString& Path() const { return FilePath; }
    quint32 PageCount() const { return Pages; }
    // The database header page; an empty QByteArray when the file is shorter than a page.
    QByteArray ReadHeaderPage() const;
    // Page 1 to PageCount() - 1.
    QByteArray Read(quint32 page) const;
    // The first `size` bytes of a page, for a quick look at its header.
    QByteArray ReadStart(quint32 page, int size) const;
    void Write(quint32 page, const QByteArray& bytes);
    // Adds `bytes` as a new last page and returns its number.
    quint32 Append(const QByteArray& bytes);
    void Sync(); // fsync

private:
    QString FilePath;
    int Fd = -1;
    quint32 Pages = 0;
};
