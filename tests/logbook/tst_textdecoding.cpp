// The logbook's text as the program decodes it from the page bytes. Where the libmdb this build
// links converts through iconv (Debian's), every case is also read through libmdb, which must
// give the same text: that is how Linux read before, and how every system reads now.
#include "LogbookFixtures.h"
#include "logbook/JetTextDecoding.h"

#include <QTest>
#include <mdbtools.h>

#include <memory>

namespace {

// Each value is cut to one byte, so the cases can spell out exact byte sequences.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(char(value));
    return bytes;
}

// These are the bytes of the string's UTF-16 units in host byte order.
QByteArray Ucs2(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QString Decode4(const QByteArray& bytes)
{
    return JetTextDecoding::Jet4(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                 std::size_t(bytes.size()));
}

} // namespace

class TestTextDecoding : public QObject
{
    Q_OBJECT

private slots:
    void jet4_data();
    void jet4();
    void windows1252_data();
    void windows1252();
};

// A leading 0xff 0xfe marks compressed text. In it, a 0 byte toggles between one-byte and two-byte
// little-endian units: {0, 0x41, 0x01, 0} reads as U+0141 and then returns to single bytes. A
// trailing odd byte is dropped. Each surrogate unit, paired or lone, becomes '?', and a NUL unit
// is kept.
void TestTextDecoding::jet4_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QByteArray mark = Bytes({0xff, 0xfe});
    QTest::newRow("empty compressed") << mark << QString();
    QTest::newRow("compressed ASCII") << mark + "W1AW" << QStringLiteral("W1AW");
    QTest::newRow("compressed Latin-1")
        << mark + Bytes({'J', 0xfc, 'r', 'g', 'e', 'n'}) << QStringLiteral("J\u00fcrgen");
    QTest::newRow("compressed, switched to two bytes and back")
        << mark + Bytes({0, 0x41, 0x01, 0}) + "ukasz" << QStringLiteral("\u0141ukasz");
    QTest::newRow("compressed, odd byte at the end")
        << mark + Bytes({'A', 0, 0x41, 0x01, 0x42}) << QStringLiteral("A\u0141");
    QTest::newRow("uncompressed") << Ucs2(QStringLiteral("SP9\u0141\u00d3D\u017a"))
                                  << QStringLiteral("SP9\u0141\u00d3D\u017a");
    QTest::newRow("uncompressed, odd byte at the end")
        << Ucs2(QStringLiteral("DL1")) + Bytes({0x4a}) << QStringLiteral("DL1");
    QTest::newRow("units above the surrogates")
        << Ucs2(QStringLiteral("\ue000\uffee")) << QStringLiteral("\ue000\uffee");
    QTest::newRow("a surrogate pair is two unknown units")
        << Ucs2(QStringLiteral("A\U0001F600B")) << QStringLiteral("A??B");
    QTest::newRow("a lone surrogate, compressed")
        << mark + Bytes({'x', 0, 0x01, 0xdc}) << QStringLiteral("x?");
    QTest::newRow("a NUL unit") << Ucs2(QString(QChar(0))) + Ucs2(QStringLiteral("Z"))
                                << QString(QChar(0)) + QStringLiteral("Z");
}

// The program's decoding must match the expected text. Where libmdb converts to UTF-8, it must
// also match what libmdb gives for the same bytes. The handle is opened on the small fixture only
// for its conversion settings.
void TestTextDecoding::jet4()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Decode4(bytes), text);

    std::unique_ptr<MdbHandle, void (*)(MdbHandle*)> mdb(
        mdb_open(QFile::encodeName(FixturePath(QStringLiteral("small-v2000.mdb"))).constData(),
                 MDB_NOFLAGS),
        mdb_close);
    QVERIFY(mdb);
    if (qstrcmp(mdb_target_charset(mdb.get()), "UTF-8") != 0)
        return; // this libmdb converts without iconv: only the program's own decoding counts
    // Three output bytes per input byte suffice: a two-byte unit gives at most 3 UTF-8 bytes, and
    // a compressed single byte gives at most 2.
    std::vector<char> converted(std::size_t(bytes.size()) * 3 + 16);
    const int length = mdb_unicode2ascii(mdb.get(), bytes.constData(), std::size_t(bytes.size()),
                                         converted.data(), converted.size());
    QCOMPARE(Decode4(bytes), QString::fromUtf8(converted.data(), length));
}

// Bytes 0xa0 to 0xff map to the same code points. Bytes in 0x80 to 0x9f map to the code page's own
// characters, except for the five undefined ones, which each become '?'.
void TestTextDecoding::windows1252_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ASCII") << QByteArray("K1ABC") << QStringLiteral("K1ABC");
    QTest::newRow("Latin-1 range") << Bytes({'J', 0xfc, 'r', 'g', 'e', 'n', 0xa0, 0xff})
                                   << QStringLiteral("J\u00fcrgen\u00a0\u00ff");
    QTest::newRow("the code page's own characters")
        << Bytes({0x80, 0x8a, 0x9f, 0x96}) << QStringLiteral("\u20ac\u0160\u0178\u2013");
    QTest::newRow("undefined bytes")
        << Bytes({0x81, 0x8d, 0x8f, 0x90, 0x9d}) << QStringLiteral("?????");
}

// Only the program's decoding is checked here; libmdb is not consulted.
void TestTextDecoding::windows1252()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(JetTextDecoding::Windows1252(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                          std::size_t(bytes.size())),
             text);
}

QTEST_GUILESS_MAIN(TestTextDecoding)
#include "tst_textdecoding.moc"
