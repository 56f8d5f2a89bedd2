/*
 * Checks SaveAdifLines and LoadAdifLines against files in a fresh temporary folder that init
 * creates before each test row. Saving writes every line followed by CR LF, with its bytes
 * unconverted. It replaces a longer file or a symbolic link at the path and leaves no other entry
 * in the folder. A failed save throws std::runtime_error and keeps the previous file byte for
 * byte, and a failed load throws and keeps the caller's list. Loading splits on CR LF, lone LF or
 * lone CR and stops at a NUL byte, and roundTrip checks that the two agree.
 */
#include "ProcessLimits.h"
#include "adif/AdifFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

const QByteArray Record = "<CALL:6>N0CALL<QSO_DATE:8>20040506<BAND:3>20M<MODE:3>SSB<DXCC:3>123"
                          "<QSL_RCVD:1>V<CREDIT_GRANTED:4>DXCC<EOR>";

// Returns the text of the std::runtime_error the action throws, or an empty string when it returns
// normally, so rows that expect success compare against an empty QString; exceptions of other
// types are not caught here.
QString ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::runtime_error& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// Returns "(missing)" rather than empty bytes when the file cannot be opened, so an absent file
// never matches an expected empty content such as the "no lines, no bytes" row.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "(missing)";
    return file.readAll();
}

// QVERIFY and QCOMPARE return only from this helper, so a failed setup is recorded but the calling
// test goes on.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Hidden and system entries are listed too, so a leftover temporary file cannot hide behind a
// leading dot; the names come in QDir's default name order, which the expected lists follow.
QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

class TestAdifFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void save_data();
    void save();
    void saveReplacesLongerFile();
    void saveReplacesSymbolicLink();
    void saveFailure_data();
    void saveFailure();
    void saveFailsMidway();
    void load_data();
    void load();
    void loadFailureKeepsList_data();
    void loadFailureKeepsList();
    void roundTrip();

private:
    // Replaced in init before every row; dropping the old QTemporaryDir removes the previous
    // folder and its contents.
    std::unique_ptr<QTemporaryDir> folder;
};

void TestAdifFile::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void TestAdifFile::save_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("bytes");

    // Five bytes of <EOH> plus CR LF make the 7 that saveFailsMidway adds to its expected size.
    QTest::newRow("header alone is seven bytes")
        << QByteArrayList{"<EOH>"} << QByteArray("<EOH>\r\n");
    // An empty list still creates the file, empty; a missing file would read as "(missing)".
    QTest::newRow("no lines, no bytes") << QByteArrayList() << QByteArray();
    QTest::newRow("records each on a line")
        << QByteArrayList{"<EOH>", Record, Record}
        << QByteArray("<EOH>\r\n" + Record + "\r\n" + Record + "\r\n");
    QTest::newRow("empty lines kept")
        << QByteArrayList{"", "<EOH>", ""} << QByteArray("\r\n<EOH>\r\n\r\n");
    // The CR LF inside the line is written as is, with the line's own CR LF after it.
    QTest::newRow("bytes written unconverted") << QByteArrayList{"<CALL:5>\xc9\xe9\x80\r\n<EOR>"}
                                               << QByteArray("<CALL:5>\xc9\xe9\x80\r\n<EOR>\r\n");
    // Built with an explicit length because a plain literal would end at the NUL.
    QTest::newRow("NUL byte written")
        << QByteArrayList{QByteArray("a\0b", 3)} << QByteArray("a\0b\r\n", 5);
}

void TestAdifFile::save()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, bytes);
    const QString path = folder->filePath("credits.adi");
    SaveAdifLines(lines, path);
    QCOMPARE(ReadAll(path), bytes);
    // Only the target may be in the folder: no temporary file stays behind.
    QCOMPARE(FolderEntries(folder->path()), QStringList{"credits.adi"});
}

void TestAdifFile::saveReplacesLongerFile()
{
    const QString path = folder->filePath("credits.adi");
    // A 1000-byte file must be cut back, not overwritten in place with its tail left over.
    WriteAll(path, QByteArray(1000, 'x'));
    SaveAdifLines({"<EOH>"}, path);
    QCOMPARE(ReadAll(path), QByteArray("<EOH>\r\n"));
}

// A symbolic link in the file's place is replaced by the file, never written through.
void TestAdifFile::saveReplacesSymbolicLink()
{
    const QString target = folder->filePath("elsewhere.txt");
    WriteAll(target, "someone else's file");
    const QString path = folder->filePath("credits.adi");
    QVERIFY(QFile::link(target, path));
    SaveAdifLines({"<EOH>", Record}, path);
    QCOMPARE(ReadAll(target), QByteArray("someone else's file"));
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(ReadAll(path), "<EOH>\r\n" + Record + "\r\n");
    QCOMPARE(FolderEntries(folder->path()), QStringList({"credits.adi", "elsewhere.txt"}));
}

// The previous file, when there is one, must survive byte for byte, and no temporary file may
// stay behind.
void TestAdifFile::saveFailure_data()
{
    QTest::addColumn<QString>("target"); // relative to the test folder
    QTest::addColumn<QString>("error");

    QTest::newRow("folder that does not exist")
        << QStringLiteral("missing/credits.adi") << QStringLiteral("Cannot create file %1");
    // The trailing slash asks for old.adi as a folder, though it is the existing file.
    QTest::newRow("path is a folder")
        << QStringLiteral("old.adi/") << QStringLiteral("Cannot create file %1");
    QTest::newRow("path names a folder")
        << QStringLiteral("sub") << QStringLiteral("Cannot create file %1");
}

void TestAdifFile::saveFailure()
{
    QFETCH(QString, target);
    QFETCH(QString, error);
    const QByteArray previous = "<EOH>\r\n" + Record + "\r\n";
    WriteAll(folder->filePath("old.adi"), previous);
    // Both old.adi and sub exist in every row, so each failure must leave them exactly as they
    // were.
    QVERIFY(QDir(folder->path()).mkdir("sub"));
    const QString path = folder->filePath(target);

    QCOMPARE(ErrorOf([&] {
                 SaveAdifLines({"<EOH>", Record, Record}, path);
             }),
             error.arg(QDir::toNativeSeparators(path)));
    QCOMPARE(ReadAll(folder->filePath("old.adi")), previous);
    QCOMPARE(FolderEntries(folder->path()), (QStringList{"old.adi", "sub"}));
    // No temporary file may stay inside sub either, which matters for the row whose path is sub
    // itself.
    QVERIFY(FolderEntries(folder->filePath("sub")).isEmpty());
}

// A full disk, played by a file-size limit below the size of the new text.
void TestAdifFile::saveFailsMidway()
{
    const QString path = folder->filePath("credits.adi");
    const QByteArray previous = "<EOH>\r\n" + Record + "\r\n";
    WriteAll(path, previous);
    QByteArrayList lines{"<EOH>"};
    // Each line is Record's 107 bytes plus CR LF, so 2000 of them go far past the 4096-byte limit.
    for (int i = 0; i < 2000; ++i)
        lines.append(Record);

    // error is declared outside the block so that limit's scope ends before the checks and the
    // second save.
    QString error;
    {
        if (!ProcessLimits::FileSizeLimit::Supported())
            QSKIP("this system has no limit on the size of a process's files");
        ProcessLimits::FileSizeLimit limit(4096);
        QVERIFY(limit.Active());
        error = ErrorOf([&] { SaveAdifLines(lines, path); });
    }
    // Creating the file succeeded, so the failure shows as a write error rather than as Cannot
    // create file.
    QCOMPARE(error, QStringLiteral("Stream write error"));
    QCOMPARE(ReadAll(path), previous);
    QCOMPARE(FolderEntries(folder->path()), QStringList{"credits.adi"});

    // Once there is room again the same save goes through.
    SaveAdifLines(lines, path);
    // 7 header bytes plus 2000 lines of 107 + 2 bytes: 218007 in all.
    QCOMPARE(ReadAll(path).size(), 7 + 2000 * (Record.size() + 2));
}

void TestAdifFile::load_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArrayList>("lines");

    const QByteArrayList three{"<EOH>", Record, Record};
    // Every line-end style, and a missing final end, give the same three lines.
    QTest::newRow("CR LF") << "crlf.adi" << three;
    QTest::newRow("lone LF") << "lf.adi" << three;
    QTest::newRow("lone CR") << "cr.adi" << three;
    QTest::newRow("no final line end") << "no-final-end.adi" << three;
    // A second line end at the close adds one empty last line.
    QTest::newRow("two final line ends")
        << "two-final-ends.adi" << QByteArrayList{"<EOH>", Record, Record, ""};
    QTest::newRow("NUL ends the text") << "nul-byte.adi" << three;
    QTest::newRow("empty lines kept")
        << "empty-lines.adi" << QByteArrayList{"<EOH>", "", Record, "", "", Record};
    // LF followed by CR is not one pair, so an empty line appears between them.
    QTest::newRow("LF CR is two line ends")
        << "lf-cr.adi" << QByteArrayList{"<EOH>", "", Record, "", Record};
    // An empty file gives no lines at all, while a lone line end gives one empty line.
    QTest::newRow("empty file") << "empty.adi" << QByteArrayList();
    QTest::newRow("line end only") << "line-end-only.adi" << QByteArrayList{""};
    QTest::newRow("bytes above 127 unchanged")
        << "high-bytes.adi" << QByteArrayList{"<EOH>", "<CALL:3>\xc9\xe9\x80<EOR>"};
}

void TestAdifFile::load()
{
    QFETCH(QString, file);
    QFETCH(QByteArrayList, lines);
    // Prefilled so each row shows Load replaces the list instead of appending to it.
    QByteArrayList loaded{"previous", "content"};
    LoadAdifLines(loaded, QStringLiteral(DXCC_TEST_DATA "/adif/") + file);
    QCOMPARE(loaded, lines);
}

void TestAdifFile::loadFailureKeepsList_data()
{
    QTest::addColumn<QString>("target");

    QTest::newRow("missing file") << QStringLiteral("missing.adi");
    QTest::newRow("missing folder") << QStringLiteral("missing/credits.adi");
    QTest::newRow("folder") << QStringLiteral("sub");
}

void TestAdifFile::loadFailureKeepsList()
{
    QFETCH(QString, target);
    QVERIFY(QDir(folder->path()).mkdir("sub"));
    const QString path = folder->filePath(target);
    const QByteArrayList previous{"<EOH>", Record};
    QByteArrayList lines = previous;
    QCOMPARE(ErrorOf([&] { LoadAdifLines(lines, path); }),
             QStringLiteral("Cannot open file %1").arg(QDir::toNativeSeparators(path)));
    QCOMPARE(lines, previous);
}

void TestAdifFile::roundTrip()
{
    // An empty line and bytes above 127 are kept; no line holds CR or LF, since Load would split
    // it.
    const QByteArrayList lines{"<EOH>", Record, "", "<CALL:3>\xc9\xe9\x80<EOR>", Record};
    const QString path = folder->filePath("credits.adi");
    SaveAdifLines(lines, path);
    QByteArrayList loaded;
    LoadAdifLines(loaded, path);
    QCOMPARE(loaded, lines);
}

QTEST_GUILESS_MAIN(TestAdifFile)
#include "tst_adiffile.moc"
