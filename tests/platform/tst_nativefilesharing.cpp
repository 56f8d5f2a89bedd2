#include "platform/NativeFile.h"

#include "FileBytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Windows refuses an open that the share mode of another open file does not allow; POSIX
// systems have no such modes.
class TestNativeFileSharing : public QObject
{
    Q_OBJECT

private slots:
    // While the engine writes the logbook, another program may read it but not write it.
    void writerSharesForReadingOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("logbook.mdb"));
        Put(path, QByteArray(4096, 'a'));
        NativeFile writer;
        QVERIFY(writer.Open(path, NativeFile::Mode::ReadWrite));
        NativeFile secondWriter;
        QVERIFY(!secondWriter.Open(path, NativeFile::Mode::ReadWrite));
        QFile other(path);
        QVERIFY(!other.open(QIODevice::ReadWrite));
        NativeFile reader;
        QVERIFY2(reader.Open(path, NativeFile::Mode::Read), qPrintable(reader.ErrorText()));
        QFile otherReader(path);
        QVERIFY(otherReader.open(QIODevice::ReadOnly));
        QCOMPARE(otherReader.read(4), QByteArray("aaaa"));
        writer.Close();
        reader.Close();
        otherReader.close();
        QVERIFY(secondWriter.Open(path, NativeFile::Mode::ReadWrite));
    }
};

QTEST_GUILESS_MAIN(TestNativeFileSharing)
#include "tst_nativefilesharing.moc"
