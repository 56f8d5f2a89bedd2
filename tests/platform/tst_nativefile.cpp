/*
 * Runs NativeFile against the local file system, with every slot working in its own QTemporaryDir.
 * The slots cover reads and writes at offsets, size, truncate, sync and close; open modes that
 * must fail while leaving an existing file alone; creating a file and syncing its folder;
 * replacing and removing by path, including over a symbolic link; and probing a folder for
 * writability. Files are prepared with Put and checked with Contents through QFile, so the results
 * do not rest on NativeFile's own reads.
 */
#include "platform/NativeFile.h"

#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>


// The file calls of the logbook engine, on the system the test runs on (Linux, or Windows
// under Wine).
class TestNativeFile : public QObject
{
    Q_OBJECT

private slots:
    void readWriteAtOffsets()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pages.bin"));
        // 4096 bytes of 'a' give a known background, so any byte that is not 'a' came from a write
        // below.
        Put(path, QByteArray(4096, 'a'));
        NativeFile file;
        QVERIFY2(file.Open(path, NativeFile::Mode::ReadWrite), qPrintable(file.ErrorText()));
        QCOMPARE(file.Size(), 4096);
        // Offset 2048 lies inside the file, so this overwrites bytes 2048 to 2050 and leaves the
        // size at 4096.
        QCOMPARE(file.WriteAt("xyz", 3, 2048), 3);
        // A write past the end grows the file; the gap reads as zero bytes.
        QCOMPARE(file.WriteAt("end", 3, 8192), 3);
        // 8192 plus the three bytes of "end" gives 8195.
        QCOMPARE(file.Size(), 8195);
        char buffer[8] = {};
        // Starting at 2047 takes one 'a', then "xyz", then the 'a' at 2051.
        QCOMPARE(file.ReadAt(buffer, 5, 2047), 5);
        QCOMPARE(QByteArray(buffer, 5), QByteArray("axyza"));
        // Offset 5000 lies in the gap between 4096 and 8192.
        QCOMPARE(file.ReadAt(buffer, 2, 5000), 2);
        QCOMPARE(QByteArray(buffer, 2), QByteArray(2, '\0'));
        // A read at the end gets what is there.
        QCOMPARE(file.ReadAt(buffer, 8, 8193), 2);
        QCOMPARE(QByteArray(buffer, 2), QByteArray("nd"));
        // A read starting past the end returns 0 bytes rather than failing.
        QCOMPARE(file.ReadAt(buffer, 8, 9000), 0);
        // Cutting back to 4096 drops the gap and "end" but keeps "xyz" at 2048.
        QVERIFY(file.Truncate(4096));
        QVERIFY(file.Sync());
        QCOMPARE(file.Size(), 4096);
        QVERIFY(file.Close());
        QByteArray expected(4096, 'a');
        expected.replace(2048, 3, "xyz");
        // Read through QFile after Close, so this checks the bytes that reached the file.
        QCOMPARE(Contents(path), expected);
    }

    void openFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::newRow("read, missing") << "missing.bin" << int(NativeFile::Mode::Read);
        QTest::newRow("write, missing") << "missing.bin" << int(NativeFile::Mode::ReadWrite);
        // CreateNew must refuse a file that already exists.
        QTest::newRow("create, exists") << "there.bin" << int(NativeFile::Mode::CreateNew);
        // The folder "none" does not exist in the temporary directory.
        QTest::newRow("create, no folder") << "none/new.bin" << int(NativeFile::Mode::CreateNew);
    }

    void openFailures()
    {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QTemporaryDir dir;
        Put(dir.filePath(QStringLiteral("there.bin")), "kept");
        NativeFile file;
        // The data column holds an int, so it is cast back to Mode here.
        QVERIFY(!file.Open(dir.filePath(name), NativeFile::Mode(mode)));
        QVERIFY(!file.IsOpen());
        QVERIFY(!file.ErrorText().isEmpty());
        // No failed open may create, truncate or rewrite the existing file.
        QCOMPARE(Contents(dir.filePath(QStringLiteral("there.bin"))), QByteArray("kept"));
    }

    void createNew()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("journal"));
        NativeFile file;
        QVERIFY(file.Open(path, NativeFile::Mode::CreateNew));
        QCOMPARE(file.WriteAt("journal", 7, 0), 7);
        QVERIFY(file.Sync());
        QVERIFY(file.Close());
        // The folder sync is called after Close, with nullptr for its error text.
        QVERIFY(NativeFile::SyncFolder(dir.path(), nullptr));
        QCOMPARE(Contents(path), QByteArray("journal"));
    }

    void replaceAndRemove()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("credits.adi"));
        const QString temporary = dir.filePath(QStringLiteral("credits.adi.new"));
        Put(target, "old");
        Put(temporary, "new");
        QString error;
        // Replace moves the temporary file over the target: the target then holds "new" and the
        // temporary name is gone.
        QVERIFY2(NativeFile::Replace(temporary, target, &error), qPrintable(error));
        QCOMPARE(Contents(target), QByteArray("new"));
        QVERIFY(!QFile::exists(temporary));
        // The temporary file no longer exists, so a second Replace fails and fills the error.
        QVERIFY(!NativeFile::Replace(temporary, target, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(NativeFile::Remove(target, &error));
        QVERIFY(!QFile::exists(target));
        // Removing a file that is not there still returns true.
        QVERIFY2(NativeFile::Remove(target, &error), "a missing file counts as deleted");
    }

    void replaceDoesNotFollowALink()
    {
        QTemporaryDir dir;
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.txt"));
        const QString link = dir.filePath(QStringLiteral("cache"));
        Put(elsewhere, "someone else's file");
        // QFile::link makes a symbolic link; where that fails the slot is skipped.
        if (!QFile::link(elsewhere, link))
            QSKIP("this system makes no symbolic links");
        const QString temporary = dir.filePath(QStringLiteral("cache.new"));
        Put(temporary, "cache");
        // The link itself is replaced by a regular file, and the file it pointed to keeps its
        // bytes.
        QVERIFY(NativeFile::Replace(temporary, link, nullptr));
        QCOMPARE(Contents(elsewhere), QByteArray("someone else's file"));
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(Contents(link), QByteArray("cache"));
    }

    void folderWritable()
    {
        QTemporaryDir dir;
        QVERIFY(NativeFile::FolderWritable(dir.path()));
        QVERIFY(!NativeFile::FolderWritable(dir.filePath(QStringLiteral("missing"))));
        // The probe leaves nothing behind in the folder, hidden files included.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(TestNativeFile)
#include "tst_nativefile.moc"
