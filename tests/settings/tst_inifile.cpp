/*
 * Tests the INI helpers IniReadString, IniWriteString, IniRemoveKey and IniHasKey against files in
 * one temporary directory that lasts for the whole test object. Each case that needs a file writes
 * its bytes to the same t.ini through Write, so it replaces whatever the previous case left there.
 * Reads always look in section "Settings" and pass a default, so a missing key shows up as that
 * default coming back. Write cases compare the whole file byte for byte afterwards. This proves
 * that line ends, comments, blank lines and other sections are kept, and each case then reads the
 * value back.
 */
#include "settings/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

class TestIniFile : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Every call uses the same name t.ini and truncates it, so each case sees only its own
    // content.
    QString Write(const QByteArray& content)
    {
        const QString path = dir.filePath(QStringLiteral("t.ini"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
        return path;
    }

    // Returns the raw bytes, so comparisons see CRLF and LF exactly; a file that cannot be opened
    // gives an empty array.
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Call appears in both [Other] and [settings]; under [settings] it is spelled CALL with
        // blanks around it, so a lookup of Call in Settings must match case-insensitively, trim,
        // and skip [Other] to give N0CALL.
        const QByteArray ini = "; comment\r\n[Other]\r\nCall=OTHER\r\n[settings]\r\n"
                               "  CALL = N0CALL  \r\nAdifFile=C:\\a,b\\c.adi\r\nEmpty=\r\n";
        QTest::newRow("case-insensitive section and key, trimmed") << ini << "Call" << "N0CALL";
        QTest::newRow("backslashes and commas kept") << ini << "AdifFile" << "C:\\a,b\\c.adi";
        // A key that is present with nothing after the equals sign gives an empty string, while
        // the next row's absent key gives the default.
        QTest::newRow("empty value is not the default") << ini << "Empty" << "";
        QTest::newRow("missing key gives the default") << ini << "Nothing" << "default";
        QTest::newRow("key of another section not seen")
            << QByteArray("[Other]\nCall=X\n[Settings]\n") << "Call" << "default";
        QTest::newRow("LF line ends") << QByteArray("[Settings]\nCall=A\n") << "Call" << "A";
        QTest::newRow("no final line end") << QByteArray("[Settings]\nCall=A") << "Call" << "A";
        // The expected value is QString::fromUtf8 of the same bytes, so the file must be decoded
        // as UTF-8.
        QTest::newRow("UTF-8 value") << QByteArray("[Settings]\nCall=\xc3\xa9t\xc3\xa9\n")
                                     << "Call" << QString::fromUtf8("\xc3\xa9t\xc3\xa9");
    }

    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString path = Write(content);
        QCOMPARE(IniReadString(path, QStringLiteral("Settings"), key, QStringLiteral("default")),
                 expected);
    }

    // A file that does not exist is no error: the default comes back.
    void readMissingFile()
    {
        QCOMPARE(IniReadString(dir.filePath(QStringLiteral("none.ini")), QStringLiteral("Settings"),
                               QStringLiteral("Call"), QStringLiteral("d")),
                 QStringLiteral("d"));
    }

    void write_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        // The key is given as call while the file has Call; the line is replaced where it stands
        // and written with the key as given, and the comment, Z=9, the blank line and an
        // unterminated [Last] section stay as they were.
        QTest::newRow("replaced in place, all else kept")
            << QByteArray("; keep me\r\n[Other]\r\nx=1\r\n[Settings]\r\nCall=OLD\r\nZ=9\r\n\r\n[Last]\r\ny=2")
            << "call" << "N0CALL"
            << QByteArray("; keep me\r\n[Other]\r\nx=1\r\n[Settings]\r\ncall=N0CALL\r\nZ=9\r\n\r\n[Last]\r\ny=2");
        // The new key goes after A=1, the last key of [Settings], ahead of the blank line that
        // separates it from [Other], and it uses the file's LF line ends.
        QTest::newRow("new key at the end of its section, before blank lines")
            << QByteArray("[Settings]\nA=1\n\n[Other]\nB=2\n") << "Call" << "X"
            << QByteArray("[Settings]\nA=1\nCall=X\n\n[Other]\nB=2\n");
        // The file lacks a final line end, so one is added before the appended section, and the
        // new lines take the file's CRLF.
        QTest::newRow("new section appended")
            << QByteArray("[Other]\r\nB=2") << "Call" << "X"
            << QByteArray("[Other]\r\nB=2\r\n[Settings]\r\nCall=X\r\n");
        // With no file at all, the file is created with LF line ends.
        QTest::newRow("file created") << QByteArray() << "Call" << "X"
                                      << QByteArray("[Settings]\nCall=X\n");
        // Backslashes, blanks, comma, semicolon and equals sign are written with no quoting or
        // escaping.
        QTest::newRow("path value written as it stands")
            << QByteArray() << "AdifFile" << "C:\\Ham Radio\\a,b;c=d.adi"
            << QByteArray("[Settings]\nAdifFile=C:\\Ham Radio\\a,b;c=d.adi\n");
        QTest::newRow("empty value written")
            << QByteArray("[Settings]\nAdifFile=x\n") << "AdifFile" << ""
            << QByteArray("[Settings]\nAdifFile=\n");
    }

    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        QString path = dir.filePath(QStringLiteral("t.ini"));
        // Removing first makes an empty before mean no file, so the file-created row really starts
        // without one.
        QFile::remove(path);
        if (!before.isEmpty())
            path = Write(before);
        IniWriteString(path, QStringLiteral("Settings"), key, value);
        QCOMPARE(Read(path), after);
        // Reading back with default ? shows that an empty written value reads as empty, not as a
        // missing key.
        QCOMPARE(IniReadString(path, QStringLiteral("Settings"), key, QStringLiteral("?")), value);
    }

    void removeKey()
    {
        const QString path = Write("[Settings]\r\nCall=A\r\nPassword=secret\r\nX=1\r\n");
        // The key is matched regardless of case, and only its line goes; the CRLF ends of the
        // other lines stay.
        IniRemoveKey(path, QStringLiteral("Settings"), QStringLiteral("password"));
        QCOMPARE(Read(path), QByteArray("[Settings]\r\nCall=A\r\nX=1\r\n"));
        QVERIFY(!IniHasKey(path, QStringLiteral("Settings"), QStringLiteral("Password")));
    }

    void unwritable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("directory at the file's path") << "dir";
        QTest::newRow("file where the folder should be") << "parent";
    }

    void unwritable()
    {
        QFETCH(QString, kind);
        QTemporaryDir place;
        QString path;
        if (kind == QLatin1String("dir")) {
            path = place.filePath(QStringLiteral("s.ini"));
            // A directory occupies the path of the file to be written.
            QDir().mkdir(path);
        } else {
            // A plain file named folder is created, so folder/s.ini has a file where its parent
            // folder should be.
            QFile blocker(place.filePath(QStringLiteral("folder")));
            blocker.open(QIODevice::WriteOnly);
            path = place.filePath(QStringLiteral("folder/s.ini"));
        }
        // Both kinds must throw std::runtime_error whose text names the path with native
        // separators; returning normally fails the case.
        try {
            IniWriteString(path, QStringLiteral("Settings"), QStringLiteral("Call"),
                           QStringLiteral("X"));
            QFAIL("no error");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(path));
        }
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
