// The window of an installed program (its folder read-only, as /usr/bin is) keeps its settings
// in the user's configuration folder and finds them there on the next start. Runs as an
// unprivileged user with a private Secret Service (see isolated-run).
#include "app/TMainForm.h"
#include "settings/SecretStore.h"

#include <QApplication>
#include <QFile>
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

private slots:
    void readOnlyProgramFolder()
    {
        QTemporaryDir dir;
        const QString bin = dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                               QFile::ExeOther));
        const QString program = bin + QStringLiteral("/dxcc-credits");
        const QString config =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/dxcc-credits/dxcc-credits.ini");
        QVERIFY(!QFile::exists(config));
        {
            auto form = MakeForm(program);
            // The credit file of a first run goes among the user's documents, not beside the
            // program.
            QCOMPARE(Field(*form, "Edit3")->text(),
                     QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                         QStringLiteral("/dxcc-credits.adi"));
            Field(*form, "Edit1")->setText(QStringLiteral("N0CALL"));
            Field(*form, "Edit2")->setText(QStringLiteral("made-up pw"));
            Field(*form, "Edit4")->setText(QStringLiteral("/logs/my log.mdb"));
        }
        QCOMPARE(errors, QStringList());
        QVERIFY(!QFile::exists(bin + QStringLiteral("/dxcc-credits.ini")));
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
        QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QTEST_MAIN(TestInstalledSettings)
#include "tst_installedsettings.moc"
