/*
 * Checks the main window when no secret storage can be reached. The form logs that the password
 * will not be remembered and shows a legacy Password key from the settings file. It never writes a
 * typed password to that file and starts no D-Bus session bus. Each test writes the settings file
 * in one temporary folder and builds a form in an inner block, so the form is destroyed and saves
 * before the file is read back.
 */
#include "WindowParts.h"
#include "app/TMainForm.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

// Without any secret storage (no session bus at all): the password lives only in the field.
class TestMainFormNoKeyring : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Collects every message passed to the form's error callback; each test ends by expecting it
    // empty.
    QStringList errors;

    QString IniPath() const { return dir.filePath(QStringLiteral("dxcc-credits.ini")); }

    // IniPath is this program path with ".ini" added, which is where the tests expect the form to
    // keep its settings.
    std::unique_ptr<TMainForm> MakeForm()
    {
        return std::make_unique<TMainForm>(dir.filePath(QStringLiteral("dxcc-credits")),
                                           [this](const QString& m) { errors << m; });
    }

    QByteArray Ini() const
    {
        QFile file(IniPath());
        // If the file is missing, the open fails and readAll gives an empty array, so content
        // checks simply fail to match.
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    void SetIni(const QByteArray& content)
    {
        QFile file(IniPath());
        // A failing QVERIFY here returns only from this helper, and the test then goes on.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

private slots:
    void legacyKeyLeftAsFound()
    {
        // With no storage to move it into, the legacy key must survive untouched.
        SetIni("[Settings]\nCall=N0CALL\nPassword=legacy\n");
        {
            auto form = MakeForm();
            QVERIFY(form->LogLines().contains(
                QStringLiteral("The password will not be remembered: no secure storage is available.")));
            QCOMPARE(PasswordEdit(*form)->text(), QStringLiteral("legacy"));
            PasswordEdit(*form)->setText(QStringLiteral("typed"));
        }
        // Read after the block, so the form's destructor has already saved the settings.
        QVERIFY(Ini().contains("Password=legacy\n"));
        QVERIFY(!Ini().contains("typed"));
        QCOMPARE(errors, QStringList());
    }

    void passwordNeverWrittenToFile()
    {
        SetIni("[Settings]\nCall=N0CALL\n");
        {
            auto form = MakeForm();
            PasswordEdit(*form)->setText(QStringLiteral("typed-secret"));
        }
        QVERIFY(!Ini().contains("typed-secret"));
        QVERIFY(!Ini().contains("Password"));
        // A fresh form finds no password anywhere, so the field starts empty.
        auto form = MakeForm();
        QCOMPARE(PasswordEdit(*form)->text(), QString());
        QCOMPARE(errors, QStringList());
    }

    // No bus is started for the secret storage, not even where a display is named (D-Bus's
    // autolaunch through dbus-launch, here a stand-in that notes each call).
    void noBusLaunched()
    {
        // A session bus address in the environment would let the storage connect to a running bus
        // and hide the behaviour under test.
        QVERIFY(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
        QFile launcher(dir.filePath(QStringLiteral("dbus-launch")));
        QVERIFY(launcher.open(QIODevice::WriteOnly));
        // The script appends its arguments to a file named "launched" beside itself and fails, so
        // that file exists only if something ran it.
        launcher.write("#!/bin/sh\necho \"$@\" >>\"$(dirname \"$0\")/launched\"\nexit 1\n");
        launcher.close();
        QVERIFY(launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // Putting the temporary folder first in PATH makes this script the dbus-launch that gets
        // found.
        qputenv("PATH", QFile::encodeName(dir.path()) + ':' + path);
        qputenv("DISPLAY", ":97");
        SetIni("[Settings]\nCall=N0CALL\n");
        {
            auto form = MakeForm();
            QVERIFY(form->LogLines().contains(QStringLiteral(
                "The password will not be remembered: no secure storage is available.")));
            PasswordEdit(*form)->setText(QStringLiteral("typed"));
        }
        // The environment is restored before the checks, because a failing check returns early and
        // would leave PATH and DISPLAY changed.
        qputenv("PATH", path);
        qunsetenv("DISPLAY");
        QVERIFY2(!QFile::exists(dir.filePath(QStringLiteral("launched"))),
                 "dbus-launch was asked for a bus");
        QCOMPARE(errors, QStringList());
    }
};

QTEST_MAIN(TestMainFormNoKeyring)
#include "tst_mainformnokeyring.moc"
