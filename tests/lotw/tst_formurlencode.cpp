/*
 * Table-driven checks of FormUrlEncode on byte strings: letters, digits and a set of punctuation
 * pass through, a space becomes '+', and any other byte becomes '%' with two lower-case hex
 * digits. A further test sends all 256 byte values through the encoder and decodes the result
 * back.
 */
#include "adif/CodePage.h"
#include "lotw/FormUrlEncode.h"

#include <QtTest>

class TestFormUrlEncode : public QObject
{
    Q_OBJECT

private slots:
    void encodes_data();
    void encodes();
    void everyByteDecodesBack();
};

void TestFormUrlEncode::encodes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("call sign") << QByteArray("N0CALL") << QByteArray("N0CALL");
    // A literal '+' must become %2b, so a decoder that reads '+' as a space keeps the two apart.
    QTest::newRow("space and plus") << QByteArray("a b+c") << QByteArray("a+b%2bc");
    QTest::newRow("copied punctuation") << QByteArray("(A.b)-9_*!") << QByteArray("(A.b)-9_*!");
    QTest::newRow("the other copied ones") << QByteArray("$'@") << QByteArray("$'@");
    QTest::newRow("field separators") << QByteArray("A&B=C~D") << QByteArray("A%26B%3dC%7eD");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("all letters and digits")
        << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
        << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QTest::newRow("control bytes")
        << QByteArray("\x00\x01\t\n\r\x1f\x7f", 7) << QByteArray("%00%01%09%0a%0d%1f%7f");
    QTest::newRow("remaining printable")
        << QByteArray("\"#%,/:;<>?[\\]^`{|}")
        << QByteArray("%22%23%25%2c%2f%3a%3b%3c%3e%3f%5b%5c%5d%5e%60%7b%7c%7d");
    QTest::newRow("bytes from 128") << QByteArray("\x80\xa0\xe9\xff") << QByteArray("%80%a0%e9%ff");
    // ToAnsi gives single-byte Windows-1252, so é is one byte and encodes as %e9 instead of two
    // UTF-8 escapes.
    QTest::newRow("e acute in Windows-1252")
        << ToAnsi(QStringLiteral("caf\u00e9")) << QByteArray("caf%e9");
    QTest::newRow("umlaut and sharp s")
        << ToAnsi(QStringLiteral("M\u00fcller stra\u00dfe")) << QByteArray("M%fcller+stra%dfe");
    QTest::newRow("password with spaces") << QByteArray(" pass word ") << QByteArray("+pass+word+");
}

void TestFormUrlEncode::encodes()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(FormUrlEncode(text), expected);
}

// Whatever the byte, what a web server decodes is the byte itself.
void TestFormUrlEncode::everyByteDecodesBack()
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(char(byte));
    const QByteArray encoded = FormUrlEncode(all);
    // No byte grows beyond three characters, so the 256 bytes encode to at most 768.
    QVERIFY(encoded.size() <= 3 * all.size());
    // Every "%" is followed by two lower-case hex digits.
    QVERIFY(!QString::fromLatin1(encoded).contains(QRegularExpression("%(?![0-9a-f]{2})")));
    QByteArray plusAsSpace = encoded;
    // fromPercentEncoding does not read '+' as a space, so each '+' is first rewritten as %20;
    // literal pluses were already %2b and cannot be confused with it.
    plusAsSpace.replace('+', "%20");
    QCOMPARE(QByteArray::fromPercentEncoding(plusAsSpace), all);
}

QTEST_APPLESS_MAIN(TestFormUrlEncode)
#include "tst_formurlencode.moc"
