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
    QStringList errors;

    QString IniPath() const { return dir.filePath(QStringLiteral("dxcc-credits.ini")); }

    std::unique_ptr<TMainForm> MakeForm()
    {
        return std::make_unique<TMainForm>(dir.filePath(QStringLiteral("dxcc-credits")),
                                           [this](const QString& m) { errors << m; });
    }

    QByteArray Ini() const
    {
        QFile file(IniPath());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    void SetIni(const QByteArray& content)
    {
        QFile file(IniPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

private slots:
    void legacyKeyLeftAsFound()
    {
        SetIni("[Settings]\nCall=N0CALL\nPassword=legacy\n");
        {
            auto form = MakeForm();
            QVERIFY(form->LogLines().contains(
                QStringLiteral("The password will not be remembered: no secure storage is available.")));
            QCOMPARE(PasswordEdit(*form)->text(), QStringLiteral("legacy"));
            PasswordEdit(*form)->setText(QStringLiteral("typed"));
        }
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
        auto form = MakeForm();
        QCOMPARE(PasswordEdit(*form)->text(), QString());
        QCOMPARE(errors, QStringList());
    }
};

QTEST_MAIN(TestMainFormNoKeyring)
#include "tst_mainformnokeyring.moc"
