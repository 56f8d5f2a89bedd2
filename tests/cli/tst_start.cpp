#include "HostTool.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The program started where its window cannot open, and where the session has no D-Bus bus: a
// copy of the program in a folder of its own, so that its settings file would lie there too.
class TestStart : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;

    struct Result
    {
        int status = -1;
        QByteArray out;
        QByteArray err;
    };

    QString Path(const QString& name) const { return dir->filePath(name); }

    // The environment of a start in the test's folder: no display, no session bus, and the
    // runtime folder of a session without one.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("runtime"));
        env.insert(QStringLiteral("HOME"), Path("home"));
        return env;
    }

    Result Run(const QProcessEnvironment& env, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(Path("dxcc-credits"), arguments);
        Result result;
        if (!process.waitForStarted() || !process.waitForFinished(60000) ||
            process.exitStatus() != QProcess::NormalExit)
            return result;
        result.status = process.exitCode();
        result.out = HostTool::ConsoleText(process.readAllStandardOutput());
        result.err = HostTool::ConsoleText(process.readAllStandardError());
        return result;
    }

    QStringList Entries() const
    {
        return QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QFile::copy(QStringLiteral(DXCC_PROGRAM), Path("dxcc-credits")));
        QVERIFY(QFile(Path("dxcc-credits"))
                    .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QDir(dir->path()).mkpath("runtime"));
        QVERIFY(QDir(dir->path()).mkpath("home"));
    }

    // Without a command and without a display: what is wrong and how to run a job instead,
    // exit status 2 (not an abort), and nothing written.
    void noDisplay_data()
    {
        QTest::addColumn<QStringList>("variables"); // NAME=VALUE
        QTest::addColumn<QString>("reason");
        QTest::newRow("no display named") << QStringList() << "could not connect to display";
        QTest::newRow("an X display that does not answer")
            << QStringList{"DISPLAY=:97"} << "could not connect to display :97";
        QTest::newRow("a platform that is not installed")
            << QStringList{"QT_QPA_PLATFORM=nosuch"}
            << "Could not find the Qt platform plugin \"nosuch\" in \"\"";
    }

    void noDisplay()
    {
        QFETCH(QStringList, variables);
        QFETCH(QString, reason);
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/.X11-unix/X97")));
        QProcessEnvironment env = Environment();
        for (const QString& variable : variables)
            env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        const QStringList before = Entries();
        const Result run = Run(env, {});
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(QString::fromUtf8(run.err),
                 "There is no display to show the window on (" + reason +
                     ").\nWithout a display, run a job from the command line: dxcc-credits "
                     "download, verify, write or plan (\"dxcc-credits --help\" tells more).\n");
        QCOMPARE(Entries(), before);
    }

    // Without a session bus the program starts none: D-Bus's autolaunch (dbus-launch, here a
    // stand-in that notes each call) is never asked, also where a display is named, and the
    // password falls back as for a missing secret storage.
    void noSessionBus()
    {
        QFile launcher(Path("bin/dbus-launch"));
        QVERIFY(QDir(dir->path()).mkpath("bin"));
        QVERIFY(launcher.open(QIODevice::WriteOnly));
        launcher.write("#!/bin/sh\necho \"$@\" >>\"$(dirname \"$0\")/launched\"\nexit 1\n");
        launcher.close();
        QVERIFY(launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment env = Environment();
        env.insert(QStringLiteral("PATH"), Path("bin") + u':' + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
        QFile ini(Path("cli.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Settings]\r\nCall=K1ABC\r\nAdifFile=" + Path("credits.adi").toUtf8() + "\r\n");
        ini.close();

        const Result run = Run(env, {"download", "--settings", Path("cli.ini")});
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("No password stored for this settings file: give "
                                "--password-stdin.\n"));
        QCOMPARE(run.status, 1);
        QVERIFY2(!QFile::exists(Path("bin/launched")), "dbus-launch was asked for a bus");
        QCOMPARE(QDir(Path("runtime")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(TestStart)
#include "tst_start.moc"
