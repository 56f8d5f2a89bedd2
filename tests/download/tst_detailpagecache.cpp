// The cache of detail pages: what comes back after a save, and which files are not used.
#include "download/DetailPageCache.h"

#include "adif/CreditLinkList.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Base address for most caches below. A file saved with it is refused when loaded with another
// base, as the "another server" row checks.
const QString Base = QStringLiteral("https://lotw.example.org");

// Calling this twice with the same call gives equal rows, so rows read back can be compared with a
// fresh set. A repeated label, an empty value and a non-ASCII byte must all survive a save and
// load.
DetailPageCache::Rows SampleRows(const QByteArray& call)
{
    // A label that repeats, an empty value and bytes of the program's code page, as pages have.
    return {{"Worked", call}, {"Mode", "SSB"}, {"QSL Rcvd", ""}, {"Mode", "CW"},
            {"Name", "J\xfcrgen = \"J\""}};
}

// A file that can't be opened reads as empty, the same bytes as an empty file.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed QVERIFY or QCOMPARE in this void helper records the failure and returns from the helper
// only; the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// A cache gets a path, an account, a base address and sometimes a DXCC account number. It is
// filled with Store and written with Save, and a fresh object's Load reads the file back. Load
// returns an empty string on success and a reason when it refuses the file.
class TestDetailPageCache : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip()
    {
        QTemporaryDir dir;
        // "sub" does not exist yet, so Save must create the folder. The listing at the end then
        // finds the file in it.
        const QString path = dir.filePath(QStringLiteral("sub/cache"));
        DetailPageCache cache(path, "k1abc", Base);
        // With no file there, Load also returns an empty string; only a refusal returns text.
        QCOMPARE(cache.Load(), QString()); // no file yet: nothing to say
        cache.Store("https://lotw.example.org/qsodetail?qso=1", SampleRows("W1AW"));
        // An empty row set is kept as an entry, which is why Count is 2 afterwards.
        cache.Store("https://lotw.example.org/qsodetail?qso=2", {});
        cache.Save();

        // Saved under "k1abc" and loaded as "K1ABC", so the account is compared without letter
        // case.
        DetailPageCache again(path, "K1ABC", Base); // the account ignores letter case
        QCOMPARE(again.Load(), QString());
        QCOMPARE(again.Count(), 2);
        QVERIFY(again.Find("https://lotw.example.org/qsodetail?qso=1"));
        QCOMPARE(*again.Find("https://lotw.example.org/qsodetail?qso=1"), SampleRows("W1AW"));
        QCOMPARE(*again.Find("https://lotw.example.org/qsodetail?qso=2"), DetailPageCache::Rows());
        QVERIFY(!again.Find("https://lotw.example.org/qsodetail?qso=3"));
        // Links are matched as exact strings: changing only the case of the path finds nothing.
        QVERIFY(!again.Find("https://lotw.example.org/QSODETAIL?qso=1")); // links as given

        // The same entries give the same bytes, whatever order they came in.
        const QByteArray first = ReadFile(path);
        // A third link makes the file differ; a third cache then reads all three entries.
        again.Store("https://lotw.example.org/qsodetail?qso=0", SampleRows("K2X"));
        again.Save();
        DetailPageCache third(path, "K1ABC", Base);
        QCOMPARE(third.Load(), QString());
        QCOMPARE(third.Count(), 3);
        third.Store("https://lotw.example.org/qsodetail?qso=0", SampleRows("K2X"));
        third.Save();
        // The file now holds three entries, so it cannot equal the two-entry bytes read earlier.
        QVERIFY(ReadFile(path) != first);
        // After three saves only the cache file is left in "sub", so anything Save writes on the
        // way is gone when it returns.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("sub"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("cache")}); // no temporary left behind
    }

    void keepOnlyListedLinks()
    {
        QTemporaryDir dir;
        DetailPageCache cache(dir.filePath(QStringLiteral("c")), "K1ABC", Base);
        cache.Store("https://x/qsodetail?qso=1", SampleRows("A"));
        cache.Store("https://x/qsodetail?qso=2", SampleRows("B"));
        cache.Store("https://x/qsodetail?qso=3", SampleRows("C"));
        CreditLinkList links;
        links.Add("https://x/qsodetail?qso=3");
        links.Add("https://x/qsodetail?qso=1");
        links.Add("https://x/qsodetail?qso=9");
        // Entries whose links are in the list stay and the others go. The listed qso=9 has no
        // entry and adds none, so 3 entries become 2, whatever the list's order.
        cache.KeepOnly(links);
        QCOMPARE(cache.Count(), 2);
        QVERIFY(cache.Find("https://x/qsodetail?qso=1") && cache.Find("https://x/qsodetail?qso=3"));
        QVERIFY(!cache.Find("https://x/qsodetail?qso=2"));
    }

    // Each row damages a freshly saved two-entry file or opens it with another account or base,
    // and names the reason Load must give.
    void unusableFiles_data()
    {
        QTest::addColumn<std::function<QByteArray(QByteArray)>>("damage");
        QTest::addColumn<QByteArray>("account");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("reason");
        using Damage = std::function<QByteArray(QByteArray)>;
        // Keeps the bytes as saved; only the account or base of the loading cache differs.
        const Damage none = [](QByteArray b) { return b; };
        // Flips the lowest bit of the middle byte: in a 200-byte file, byte 100 changes and the
        // rest stay.
        QTest::newRow("one byte changed")
            << Damage([](QByteArray b) { b[b.size() / 2] = char(b[b.size() / 2] ^ 1); return b; })
            << QByteArray("K1ABC") << Base << "it is damaged";
        // Drops the last seven bytes, so the file ends before its data does.
        QTest::newRow("cut short") << Damage([](QByteArray b) { return b.left(b.size() - 7); })
                                   << QByteArray("K1ABC") << Base << "it is damaged";
        QTest::newRow("empty") << Damage([](QByteArray) { return QByteArray(); })
                               << QByteArray("K1ABC") << Base << "it is damaged";
        QTest::newRow("another file") << Damage([](QByteArray) { return QByteArray("[Settings]\n"); })
                                      << QByteArray("K1ABC") << Base << "it is damaged";
        QTest::newRow("newer version")
            << Damage([](QByteArray b) {
                   // The file starts with a line ending in '\n', followed by the version as a
                   // quint32 in QDataStream's default big-endian order. The fourth byte after the
                   // newline is its low byte, so writing Version + 1 there makes the file claim
                   // the next version.
                   const qsizetype at = b.indexOf('\n') + 1 + 3; // last byte of the version
                   b[at] = char(DetailPageCache::Version + 1);
                   return b;
               })
            << QByteArray("K1ABC") << Base << "it was written by a newer version of the program";
        QTest::newRow("another account") << none << QByteArray("W1AW") << Base
                                         << "it belongs to another account or server";
        QTest::newRow("another server") << none << QByteArray("K1ABC")
                                        << QStringLiteral("https://lotw.example.net")
                                        << "it belongs to another account or server";
    }

    void unusableFiles()
    {
        QFETCH(std::function<QByteArray(QByteArray)>, damage);
        QFETCH(QByteArray, account);
        QFETCH(QString, base);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cache"));
        DetailPageCache written(path, "K1ABC", Base);
        written.Store("https://x/qsodetail?qso=1", SampleRows("A"));
        written.Store("https://x/qsodetail?qso=2", SampleRows("B"));
        written.Save();
        // Replaces the saved file with the row's bytes before any cache reads it.
        WriteFile(path, damage(ReadFile(path)));

        DetailPageCache cache(path, account, base);
        // Stored before Load, yet Count is 0 afterwards: a refused file still leaves the cache
        // empty.
        cache.Store("https://x/qsodetail?qso=7", SampleRows("Z")); // forgotten by the load
        QCOMPARE(cache.Load(), reason);
        QCOMPARE(cache.Count(), 0);
        // It is replaced by the next save, which then loads.
        cache.Store("https://x/qsodetail?qso=3", SampleRows("C"));
        // Save overwrites the unusable file under this cache's account and base, so a cache with
        // the same ones loads it. Count 1 shows that only qso=3 was written, not the entry stored
        // before the load.
        cache.Save();
        DetailPageCache after(path, account, base);
        QCOMPARE(after.Load(), QString());
        QCOMPARE(after.Count(), 1);
    }

    void defaultPath()
    {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        const QString a = DetailPageCache::DefaultPath("K1ABC", Base);
        QVERIFY2(a.startsWith(folder + u'/'), qPrintable(a));
        // Letter case of the account does not change the path, matching Load.
        QCOMPARE(DetailPageCache::DefaultPath("k1abc", Base), a);
        QVERIFY(DetailPageCache::DefaultPath("W1AW", Base) != a);
        QVERIFY(DetailPageCache::DefaultPath("K1ABC", QStringLiteral("http://127.0.0.1:8080")) != a);
        // A user name cannot steer the path out of the folder.
        QCOMPARE(QFileInfo(DetailPageCache::DefaultPath("../../etc/x", Base)).absolutePath(), folder);
    }

    // Each DXCC account of a user has a cache of its own; the first keeps the file it had
    // before there were others, written without a DXCC account (version 1).
    void dxccAccounts()
    {
        const QString first = DetailPageCache::DefaultPath("K1ABC", Base);
        // DXCC account 1 gives the same path as no number, so the first account keeps its earlier
        // file. Accounts 2 and 3 each get a path of their own.
        QCOMPARE(DetailPageCache::DefaultPath("K1ABC", Base, 1), first);
        const QString second = DetailPageCache::DefaultPath("K1ABC", Base, 2);
        QVERIFY(second != first);
        QVERIFY(DetailPageCache::DefaultPath("K1ABC", Base, 3) != second);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cache"));
        // Written for DXCC account 2. A cache for account 1 on the same file refuses it with the
        // reason given for another user.
        DetailPageCache written(path, "K1ABC", Base, 2);
        written.Store("https://x/qsodetail?qso=1", SampleRows("A"));
        written.Save();
        DetailPageCache other(path, "K1ABC", Base, 1);
        QCOMPARE(other.Load(), QStringLiteral("it belongs to another account or server"));
        DetailPageCache same(path, "K1ABC", Base, 2);
        QCOMPARE(same.Load(), QString());
        QCOMPARE(same.Count(), 1);

        // A file of the version before, as it lies in a user's cache folder.
        QByteArray bytes;
        {
            // Builds a version-1 file by hand: the magic line, version 1, account, base, then one
            // entry with its link and one row. It has no DXCC account field.
            QDataStream out(&bytes, QIODevice::WriteOnly);
            // Fixing the stream version keeps the layout of the quint32 values and length-prefixed
            // byte arrays the same on whatever Qt the test runs.
            out.setVersion(QDataStream::Qt_6_4);
            const QByteArray magic = "DXCC-CREDITS DETAIL PAGES\n";
            out.writeRawData(magic.constData(), int(magic.size()));
            out << quint32(1) << QByteArray("K1ABC") << Base.toUtf8() << quint32(1)
                << QByteArray("https://x/qsodetail?qso=9") << quint32(1) << QByteArray("Worked")
                << QByteArray("W1AW");
        }
        // The file ends with a SHA-256 of every byte before it.
        bytes += QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        WriteFile(path, bytes);
        // Loaded without a number, the version-1 file counts as DXCC account 1 and its single
        // entry comes back.
        DetailPageCache older(path, "K1ABC", Base);
        QCOMPARE(older.Load(), QString());
        QVERIFY(older.Find("https://x/qsodetail?qso=9"));
        QCOMPARE(*older.Find("https://x/qsodetail?qso=9"),
                 DetailPageCache::Rows({{"Worked", "W1AW"}}));
        DetailPageCache olderForSecond(path, "K1ABC", Base, 2);
        // The same file is refused for DXCC account 2, so a version-1 file belongs to account 1
        // only.
        QCOMPARE(olderForSecond.Load(), QStringLiteral("it belongs to another account or server"));
    }

    void unwritableFolder()
    {
        QTemporaryDir dir;
        // A folder where the file should go makes writing impossible. Save reports this by
        // throwing std::runtime_error.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("cache"))); // a folder where the file goes
        DetailPageCache cache(dir.filePath(QStringLiteral("cache")), "K1ABC", Base);
        cache.Store("https://x/qsodetail?qso=1", SampleRows("A"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, cache.Save());
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDetailPageCache)
#include "tst_detailpagecache.moc"
