/*
 * Checks ToAnsi and FromAnsi, which convert between QString and a single-byte code page. A
 * character the page holds becomes its one byte and any other becomes a single '?'. FromAnsi maps
 * each of the 256 bytes to a character that ToAnsi turns back into the same byte.
 */
#include "adif/CodePage.h"

#include <QTest>

class TestCodePage : public QObject
{
    Q_OBJECT

private slots:
    void toAnsi_data();
    void toAnsi();
    void everyByteSurvivesARoundTrip();
    void fromAnsiGivesUnicode_data();
    void fromAnsiGivesUnicode();
};

void TestCodePage::toAnsi_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ascii") << QStringLiteral("N0CALL <20M>") << QByteArray("N0CALL <20M>");
    QTest::newRow("latin letter is one byte")
        << QStringLiteral("\u00e9t\u00e9") << QByteArray("\xe9t\xe9");
    QTest::newRow("upper half") << QStringLiteral("\u00a0\u00ff") << QByteArray("\xa0\xff");
    QTest::newRow("euro and quotes")
        << QStringLiteral("\u20ac\u201c\u201d\u2122") << QByteArray("\x80\x93\x94\x99");
    QTest::newRow("z caron, y diaeresis")
        << QStringLiteral("\u017e\u0178") << QByteArray("\x9e\x9f");
    // Each character outside the page gives one '?' in its place.
    QTest::newRow("letter outside code page") << QStringLiteral("a\u0101b") << QByteArray("a?b");
    QTest::newRow("cyrillic") << QStringLiteral("\u0414\u0410") << QByteArray("??");
    // Byte 0x80 holds the euro sign, as fromAnsiGivesUnicode shows, so U+0080 has no byte and
    // turns into '?'.
    QTest::newRow("C1 control without a glyph")
        << QStringLiteral("\u0080\u0085") << QByteArray("??");
    // A character beyond 16 bits takes two QChars, yet gives only one '?'.
    QTest::newRow("character beyond 16 bits is one '?'")
        << QStringLiteral("x\U0001F600y") << QByteArray("x?y");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
    // NUL is written as a zero byte rather than ending the text.
    QTest::newRow("NUL kept") << QString(QChar(0)) << QByteArray(1, '\0');
}

void TestCodePage::toAnsi()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(ToAnsi(text), bytes);
}

void TestCodePage::everyByteSurvivesARoundTrip()
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    const QString text = FromAnsi(all);
    // One character per byte, and ToAnsi gives back every byte in order.
    QCOMPARE(text.size(), 256);
    QCOMPARE(ToAnsi(text), all);
}

void TestCodePage::fromAnsiGivesUnicode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("e acute") << QByteArray("\xe9") << QStringLiteral("\u00e9");
    QTest::newRow("euro") << QByteArray("\x80") << QStringLiteral("\u20ac");
    QTest::newRow("en dash") << QByteArray("\x96") << QStringLiteral("\u2013");
    // A byte with no character of its own maps to the control character of the same number, which
    // keeps the round trip above whole.
    QTest::newRow("undefined byte") << QByteArray("\x81") << QStringLiteral("\u0081");
}

void TestCodePage::fromAnsiGivesUnicode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(FromAnsi(bytes), text);
}

QTEST_APPLESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
