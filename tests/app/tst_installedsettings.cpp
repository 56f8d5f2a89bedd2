// The window of an installed program (its folder read-only, as /usr/bin is, or inside a system
// folder) keeps its settings in the user's configuration folder and finds them there on the next
// start; a settings file beside it gives the first start's values and is never written. Runs as an
// unprivileged user with a private Secret Service (see isolated-run).
#include "app/TMainForm.h"
#include "platform/NativeFile.h"
#include "settings/SecretStore.h"
#include "settings/SettingsLocation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestInstalledSettings : public QObject
{
    Q_OBJECT

    QStringList errors;

    std::unique_ptr<TMainForm> MakeForm(const QString& programPath)
    {
        return std::make_unique<TMainForm>(programPath, [this](const QString& m) { errors << m; });
    }

    static QLineEdit* Field(TMainForm& form, const char* name)
    {
        auto* edit = form.findChild<QLineEdit*>(QString::fromLatin1(name));
        if (!edit)
            qFatal("no field %s", name);
        return edit;
    }

    static QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Whether a folder without write permission refuses a new file for this user (not for
    // root, nor under Wine).
    static bool PermissionsApply()
    {
        QTemporaryDir probe;
        QFile::setPermissions(probe.path(), QFile::ReadOwner | QFile::ExeOwner);
        QFile file(probe.filePath(QStringLiteral("x")));
        const bool refused = !file.open(QIODevice::WriteOnly);
        QFile::setPermissions(probe.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return refused;
    }

    static QString SystemFolderWritable()
    {
        const QStringList folders = SystemProgramFolders();
        return !folders.isEmpty() && NativeFile::FolderWritable(folders.first()) ? folders.first()
                                                                                 : QString();
    }

private slots:
    // A read-only program folder (as /usr/bin is for a user), and a program in a system folder
    // that this user may write (an administrator's Program Files, root's /usr) with a settings
    // file beside it: the rows this user can make.
    void installed_data()
    {
        QTest::addColumn<bool>("inSystemFolder");
        QTest::addColumn<QByteArray>("beside");
        if (PermissionsApply())
            QTest::newRow("read-only program folder") << false << QByteArray();
        if (!SystemFolderWritable().isEmpty())
            QTest::newRow("system folder, a settings file beside the program")
                << true << QByteArray("[Settings]\r\nLogbookFile=/logs/club.mdb\r\n");
        QVERIFY2(PermissionsApply() || !SystemFolderWritable().isEmpty(),
                 "this user can make neither a read-only folder nor a program in a system folder");
    }

    void installed()
    {
        QFETCH(bool, inSystemFolder);
        QFETCH(QByteArray, beside);
        QTemporaryDir dir;
        QString bin = dir.filePath(QStringLiteral("bin"));
        if (inSystemFolder)
            bin = SystemFolderWritable() + QStringLiteral("/dxcc-credits test ") +
                  QFileInfo(dir.path()).fileName();
        QVERIFY(QDir().mkpath(bin));
        const auto removeFolder = qScopeGuard([&] {
            QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            if (inSystemFolder)
                QDir(bin).removeRecursively();
        });
        const QString portable = bin + QStringLiteral("/dxcc-credits.ini");
        if (!beside.isEmpty()) {
            QFile file(portable);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(beside) == beside.size());
        }
        if (!inSystemFolder)
            QVERIFY(QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner |
                                                   QFile::ReadOther | QFile::ExeOther));
        const QString program = bin + QStringLiteral("/dxcc-credits");
        const QString config =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/dxcc-credits/dxcc-credits.ini");
        QFile::remove(config);
        {
            auto form = MakeForm(program);
            // The credit file of a first run goes among the user's documents, not beside the
            // program; the settings file beside it gives the start state.
            QCOMPARE(QDir::fromNativeSeparators(Field(*form, "Edit3")->text()),
                     QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                         QStringLiteral("/dxcc-credits.adi"));
            QCOMPARE(Field(*form, "Edit4")->text(),
                     beside.isEmpty() ? QString() : QStringLiteral("/logs/club.mdb"));
            Field(*form, "Edit1")->setText(QStringLiteral("N0CALL"));
            Field(*form, "Edit2")->setText(QStringLiteral("made-up pw"));
            Field(*form, "Edit4")->setText(QStringLiteral("/logs/my log.mdb"));
        }
        QCOMPARE(errors, QStringList());
        QCOMPARE(ReadFile(portable), beside.isEmpty() ? QByteArray("<missing>") : beside);
        const QByteArray saved = ReadFile(config);
        QVERIFY2(saved.contains("[Settings]") && saved.contains("Call=N0CALL") &&
                     saved.contains("LogbookFile=/logs/my log.mdb") && !saved.contains("made-up"),
                 saved.constData());
        QString stored;
        QCOMPARE(SecretStore(config).Read(stored), SecretStore::Status::Found);
        QCOMPARE(stored, QStringLiteral("made-up pw"));

        auto again = MakeForm(program);
        QCOMPARE(Field(*again, "Edit1")->text(), QStringLiteral("N0CALL"));
        QCOMPARE(Field(*again, "Edit2")->text(), QStringLiteral("made-up pw"));
        QCOMPARE(Field(*again, "Edit4")->text(), QStringLiteral("/logs/my log.mdb"));
        again.reset();
        QCOMPARE(errors, QStringList());
        QCOMPARE(ReadFile(portable), beside.isEmpty() ? QByteArray("<missing>") : beside);
    }
};

QTEST_MAIN(TestInstalledSettings)
#include "tst_installedsettings.moc"
