/*
 * Checks how the main window loads and saves its settings: user, password, credit file, logbook,
 * DXCC account and window place. The ini file sits beside the program path, and the password goes
 * to a SecretStore keyed by that path. Missing values are filled from DXKeeper's entries in a Wine
 * registry file under a private prefix. Each test gets a fresh folder and prefix from init, builds
 * forms whose destruction writes the settings, and checks the file, the storage or a second form.
 * cleanup requires that no error reached the callback, so tests that expect errors clear the list
 * themselves.
 */
#include "FakePageLoader.h"
#include "WindowParts.h"
#include "app/TMainForm.h"
#include "settings/SecretStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A secret storage that holds no password and never answers a write, as a desktop's keyring
// does while it waits for the user to create a keyring.
class SilentSecretStore : public SecretStore
{
public:
    using SecretStore::SecretStore;
    // Reports no password at all, so the form falls back to the settings file's legacy key.
    Status Read(QString&) const override { return Status::NotFound; }
    // Hands back a fresh WriteAnswer that this class never completes, so anyone waiting on it has
    // to give up at its timeout.
    std::shared_ptr<const WriteAnswer> StartWrite(const QString&) const override
    {
        return std::make_shared<WriteAnswer>();
    }
};

} // namespace

// Loading and saving the four values through the window, with a private Secret Service and a
// private Wine prefix (see tests/isolated-run).
class TestMainFormSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Checked empty in cleanup after every test; a test expecting errors compares and clears it
    // itself.
    QStringList errors;

    QString ProgramPath() const { return dir->filePath(QStringLiteral("dxcc-credits")); }
    QString IniPath() const { return dir->filePath(QStringLiteral("dxcc-credits.ini")); }

    std::unique_ptr<TMainForm> MakeForm()
    {
        return std::make_unique<TMainForm>(ProgramPath(), [this](const QString& m) { errors << m; });
    }

    // Builds the form in the same way as MakeForm; the tests that call it check the gathered
    // errors themselves.
    std::unique_ptr<TMainForm> MakeFormCatchingErrors()
    {
        return std::make_unique<TMainForm>(ProgramPath(),
                                           [this](const QString& m) { errors << m; });
    }

    void WriteFile(const QString& path, const QByteArray& content)
    {
        // Creates missing parent folders first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    static QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Writes the prefix's user.reg with DXKeeper's Configuration key. The key path's backslashes
    // are doubled as the registry text form needs, and the given values lines follow the key's
    // header.
    void WriteRegistry(const QByteArray& values)
    {
        WriteFile(qEnvironmentVariable("WINEPREFIX") + QStringLiteral("/user.reg"),
                  "WINE REGISTRY Version 2\n\n"
                  "[Software\\\\VB and VBA Program Settings\\\\DXKeeper\\\\Configuration] 1\n" +
                      values);
    }

    QString StoredPassword() const
    {
        QString password;
        if (SecretStore(IniPath()).Read(password) != SecretStore::Status::Found)
            return QStringLiteral("<none>");
        return password;
    }

private slots:
    void init()
    {
        // A new temporary folder per test keeps each test's ini file, registry and storage key
        // apart.
        dir = std::make_unique<QTemporaryDir>();
        errors.clear();
        const QString prefix = dir->filePath(QStringLiteral("wine"));
        QDir().mkpath(prefix + QStringLiteral("/drive_c/DXLab"));
        QDir().mkpath(prefix + QStringLiteral("/dosdevices"));
        // Maps drive C: to the prefix's drive_c, so C:\DXLab\log.mdb resolves to the prefix's
        // drive_c/DXLab/log.mdb.
        QFile::link(QStringLiteral("../drive_c"), prefix + QStringLiteral("/dosdevices/c:"));
        qputenv("WINEPREFIX", prefix.toUtf8());
    }

    void cleanup()
    {
        QCOMPARE(errors, QStringList());
    }

    void firstRunDefaults()
    {
        auto form = MakeForm();
        QCOMPARE(UserEdit(*form)->text(), QString());
        QCOMPARE(PasswordEdit(*form)->text(), QString());
        // The default credit file is the program path with ".adi", shown with native separators.
        QCOMPARE(CreditFileEdit(*form)->text(), QDir::toNativeSeparators(dir->filePath(QStringLiteral("dxcc-credits.adi"))));
        QCOMPARE(LogbookEdit(*form)->text(), QString());
        // Storage is available here, so the "not remembered" notice must not appear.
        QVERIFY(!form->LogLines().join(u'\n').contains(QStringLiteral("will not be remembered")));
    }

    // Which values DXKeeper's configuration fills in, given what the settings file holds.
    void logbookDefaults_data()
    {
        QTest::addColumn<QByteArray>("ini");       // content of the settings file, "" for none
        QTest::addColumn<QByteArray>("registry");  // the key's values, "-" for no key
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("logbook"); // "@" stands for the folder of the test
        // Every value DXKeeper can offer: user DXK1, password dxk-pw, and a logbook on drive C:
        // that maps into the prefix.
        const QByteArray all = "\"LotWUser\"=\"DXK1\"\n\"LotWPassword\"=\"dxk-pw\"\n"
                               "\"LogPathname\"=\"C:\\\\DXLab\\\\log.mdb\"\n";
        QTest::newRow("first run, all from DXKeeper")
            << QByteArray() << all << "DXK1" << "dxk-pw" << "@/wine/drive_c/DXLab/log.mdb";
        QTest::newRow("user from settings stays")
            << QByteArray("[Settings]\nCall=N0CALL\n") << all << "N0CALL" << "dxk-pw"
            << "@/wine/drive_c/DXLab/log.mdb";
        QTest::newRow("empty Call key counts as empty")
            << QByteArray("[Settings]\nCall=\n") << all << "DXK1" << "dxk-pw" << "@/wine/drive_c/DXLab/log.mdb";
        QTest::newRow("existing logbook stays")
            << QByteArray("[Settings]\nLogbookFile=@/mine.mdb\n") << all << "DXK1" << "dxk-pw" << "@/mine.mdb";
        QTest::newRow("missing logbook replaced")
            << QByteArray("[Settings]\nLogbookFile=@/gone.mdb\n") << all << "DXK1" << "dxk-pw"
            << "@/wine/drive_c/DXLab/log.mdb";
        QTest::newRow("directory as logbook replaced")
            << QByteArray("[Settings]\nLogbookFile=@/wine\n") << all << "DXK1" << "dxk-pw"
            << "@/wine/drive_c/DXLab/log.mdb";
        // The stored logbook is missing and DXKeeper has no LogPathname, so the field ends up
        // empty instead of keeping the dead path.
        QTest::newRow("missing logbook emptied when DXKeeper has none")
            << QByteArray("[Settings]\nLogbookFile=@/gone.mdb\n") << QByteArray("\"LotWUser\"=\"DXK1\"\n")
            << "DXK1" << "" << "";
        // "-" writes no registry file, so with nothing to replace it the missing path is kept.
        QTest::newRow("missing logbook stays without DXKeeper")
            << QByteArray("[Settings]\nLogbookFile=@/gone.mdb\n") << QByteArray("-") << "" << "" << "@/gone.mdb";
        // Q: has no link in dosdevices, so the Windows path is put in the field unchanged.
        QTest::newRow("unmapped drive set as it stands")
            << QByteArray() << QByteArray("\"LogPathname\"=\"Q:\\\\log.mdb\"\n") << "" << "" << "Q:\\log.mdb";
    }

    void logbookDefaults()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QByteArray, registry);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, logbook);
        // Expected paths use the canonical folder, so they still match where the temporary
        // folder's path runs through a symbolic link.
        const QByteArray folder = QDir(dir->path()).canonicalPath().toUtf8();
        // Gives the "existing logbook stays" row a real file to keep.
        WriteFile(dir->filePath(QStringLiteral("mine.mdb")), "x");
        // An empty ini column means no settings file at all, as on a first run.
        if (!ini.isEmpty())
            WriteFile(IniPath(), ini.replace('@', folder));
        if (registry != "-")
            WriteRegistry(registry);
        auto form = MakeForm();
        QCOMPARE(UserEdit(*form)->text(), user);
        QCOMPARE(PasswordEdit(*form)->text(), password);
        QCOMPARE(LogbookEdit(*form)->text(), logbook.replace(u'@', QString::fromUtf8(folder)));
    }

    void nonTextRegistryValue()
    {
        WriteFile(IniPath(), "[Settings]\nCall=N0CALL\n");
        // The password is a dword instead of text, while the logbook path is valid text.
        WriteRegistry("\"LotWPassword\"=dword:00000001\n\"LogPathname\"=\"C:\\\\x.mdb\"\n");
        auto form = MakeFormCatchingErrors();
        QCOMPARE(errors, QStringList{QStringLiteral("Invalid data type for 'LotWPassword'")});
        errors.clear();
        // The error ended the defaults at the password: the logbook path was not touched.
        QCOMPARE(UserEdit(*form)->text(), QStringLiteral("N0CALL"));
        QCOMPARE(PasswordEdit(*form)->text(), QString());
        QCOMPARE(LogbookEdit(*form)->text(), QString());
    }

    void legacyPasswordMovesToSecretStorage()
    {
        // The file has a comment, CRLF endings, an extra key and a second section, all of which
        // must survive the rewrite.
        WriteFile(IniPath(), "; mine\r\n[Settings]\r\nCall=N0CALL\r\nPassword=old-secret\r\n"
                             "Extra=kept, as it is\r\n[Other]\r\nA=C:\\x\r\n");
        {
            auto form = MakeForm();
            QCOMPARE(PasswordEdit(*form)->text(), QStringLiteral("old-secret"));
        }
        QCOMPARE(StoredPassword(), QStringLiteral("old-secret"));
        // Password is removed and the form's own keys are appended after the existing Settings
        // keys: AdifFile, then an empty LogbookFile, then DxccAccount=1. Everything else keeps its
        // text and line endings.
        QCOMPARE(ReadFile(IniPath()),
                 QByteArray("; mine\r\n[Settings]\r\nCall=N0CALL\r\nExtra=kept, as it is\r\n"
                            "AdifFile=") + QDir::toNativeSeparators(dir->filePath("dxcc-credits.adi")).toUtf8() +
                     "\r\nLogbookFile=\r\nDxccAccount=1\r\n[Other]\r\nA=C:\\x\r\n");
        // The key is gone from the file, so this password can only come from the storage.
        auto again = MakeForm();
        QCOMPARE(PasswordEdit(*again)->text(), QStringLiteral("old-secret"));
    }

    void storedPasswordWinsOverLegacyKey()
    {
        // Fills the storage before the file exists; the ini path only keys the storage entry.
        QVERIFY(SecretStore(IniPath()).Write(QStringLiteral("stored")));
        WriteFile(IniPath(), "[Settings]\nPassword=legacy\n");
        auto form = MakeForm();
        QCOMPARE(PasswordEdit(*form)->text(), QStringLiteral("stored"));
    }

    void savedValuesComeBack()
    {
        {
            auto form = MakeForm();
            UserEdit(*form)->setText(QStringLiteral("N0CALL"));
            PasswordEdit(*form)->setText(QStringLiteral("new pw"));
            CreditFileEdit(*form)->clear(); // an emptied credit path stays empty
            // The comma and backslashes must come back exactly as typed.
            LogbookEdit(*form)->setText(QStringLiteral("C:\\a,b\\log.mdb"));
        }
        // The password went to the storage, not to the settings file.
        QVERIFY(!ReadFile(IniPath()).contains("new pw"));
        auto form = MakeForm();
        QCOMPARE(UserEdit(*form)->text(), QStringLiteral("N0CALL"));
        QCOMPARE(PasswordEdit(*form)->text(), QStringLiteral("new pw"));
        QCOMPARE(CreditFileEdit(*form)->text(), QString());
        QCOMPARE(LogbookEdit(*form)->text(), QStringLiteral("C:\\a,b\\log.mdb"));
    }

    // The DXCC account is saved with the other fields and comes back.
    void dxccAccountComesBack()
    {
        {
            auto form = MakeForm();
            QCOMPARE(DxccAccountEdit(*form)->value(), 1); // none in the settings yet
            DxccAccountEdit(*form)->setValue(3);
        }
        // simplified turns the line breaks into spaces, so splitting on spaces finds the line
        // whatever its ending.
        QVERIFY(ReadFile(IniPath()).simplified().split(' ').contains("DxccAccount=3"));
        auto form = MakeForm();
        QCOMPARE(DxccAccountEdit(*form)->value(), 3);
    }

    // The credit file field shows the file of the DXCC account chosen: its own key, else the
    // first account's file name with "-account-N" beside it.
    void accountShowsItsFile_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("account"); // chosen after the start; 0: none
        QTest::addColumn<QString>("shown");
        const QByteArray home = "AdifFile=/a/home.adi\r\n";
        QTest::newRow("the first") << home << 0 << "/a/home.adi";
        // Without its own key, account 2 gets the first file's name with "-account-2" before the
        // extension: /a/home.adi becomes /a/home-account-2.adi.
        QTest::newRow("the settings' account") << home + "DxccAccount=2\r\n" << 0
                                               << "/a/home-account-2.adi";
        QTest::newRow("the settings' account with its key")
            << home + "DxccAccount=2\r\nAdifFileAccount2=/b/kp4.adi\r\n" << 0 << "/b/kp4.adi";
        QTest::newRow("chosen") << home << 4 << "/a/home-account-4.adi";
        QTest::newRow("chosen, with its key")
            << home + "AdifFileAccount3=/b/c.adi\r\n" << 3 << "/b/c.adi";
        QTest::newRow("back to the first") << home + "DxccAccount=2\r\n" << 1 << "/a/home.adi";
        // A DxccAccount that does not parse leaves account 1 chosen, so the first file is shown.
        QTest::newRow("an account setting that is no number")
            << home + "DxccAccount=x\r\n" << 0 << "/a/home.adi";
    }

    void accountShowsItsFile()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, account);
        QFETCH(QString, shown);
        WriteFile(IniPath(), "[Settings]\r\n" + settings);
        auto form = MakeForm();
        // With 0 the account loaded from the settings stays chosen.
        if (account != 0)
            DxccAccountEdit(*form)->setValue(account);
        QCOMPARE(CreditFileEdit(*form)->text(), shown);
    }

    // Each account's file as the field last held it is kept while others are chosen, and
    // saved under its own key; a file where its default lies needs none.
    void accountFilesSaved()
    {
        // Account 3 starts with its own key; account 2 has none.
        WriteFile(IniPath(), "[Settings]\r\nAdifFile=/a/home.adi\r\nAdifFileAccount3=/old.adi\r\n");
        {
            auto form = MakeForm();
            DxccAccountEdit(*form)->setValue(2);
            CreditFileEdit(*form)->setText(QStringLiteral("/x/kp4.adi"));
            DxccAccountEdit(*form)->setValue(3);
            QCOMPARE(CreditFileEdit(*form)->text(), QStringLiteral("/old.adi"));
            // Setting account 3 back to its derived name means no key is needed for it, which the
            // check on AdifFileAccount3 below confirms.
            CreditFileEdit(*form)->setText(QStringLiteral("/a/home-account-3.adi")); // the default
            DxccAccountEdit(*form)->setValue(1);
            QCOMPARE(CreditFileEdit(*form)->text(), QStringLiteral("/a/home.adi"));
            DxccAccountEdit(*form)->setValue(2);
            QCOMPARE(CreditFileEdit(*form)->text(), QStringLiteral("/x/kp4.adi"));
        }
        // Splitting on '\n' leaves the '\r' of each CRLF line, hence the "\r" in the expected
        // lines.
        const QList<QByteArray> lines = ReadFile(IniPath()).split('\n');
        QVERIFY(lines.contains("AdifFile=/a/home.adi\r"));
        QVERIFY(lines.contains("AdifFileAccount2=/x/kp4.adi\r"));
        QVERIFY(lines.contains("DxccAccount=2\r"));
        QVERIFY(!ReadFile(IniPath()).contains("AdifFileAccount3"));

        auto form = MakeForm();
        // The saved DxccAccount=2 is chosen on load, so its saved key shows.
        QCOMPARE(CreditFileEdit(*form)->text(), QStringLiteral("/x/kp4.adi"));
        DxccAccountEdit(*form)->setValue(3);
        QCOMPARE(CreditFileEdit(*form)->text(), QStringLiteral("/a/home-account-3.adi"));
        // The first account's file moved: an account not shown yet follows it; one shown
        // keeps the file it showed.
        DxccAccountEdit(*form)->setValue(1);
        // Account 3 was already shown with the old first file, so it keeps /a/home-account-3.adi.
        // Account 5 was not shown yet, so it derives from /n/new.adi.
        CreditFileEdit(*form)->setText(QStringLiteral("/n/new.adi"));
        DxccAccountEdit(*form)->setValue(3);
        QCOMPARE(CreditFileEdit(*form)->text(), QStringLiteral("/a/home-account-3.adi"));
        DxccAccountEdit(*form)->setValue(5);
        QCOMPARE(CreditFileEdit(*form)->text(), QStringLiteral("/n/new-account-5.adi"));
    }

    // A DxccAccount that is no account number is named in the log; Download refuses to start
    // and the value stays in the settings file until the field is changed.
    void invalidDxccAccount_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("zero") << QByteArray("0");
        QTest::newRow("negative") << QByteArray("-2");
        QTest::newRow("not a number") << QByteArray("two");
        QTest::newRow("a fraction") << QByteArray("1.5");
        QTest::newRow("empty") << QByteArray("");
        // Larger than a 32-bit int can hold.
        QTest::newRow("too big") << QByteArray("99999999999");
    }

    void invalidDxccAccount()
    {
        QFETCH(QByteArray, value);
        // Nothing listens on the discard port of this computer: a download that started anyway
        // would fail its login there.
        WriteFile(IniPath(), "[Settings]\r\nLotwBaseAddress=http://127.0.0.1:9\r\nCall=N0CALL\r\n"
                             "DxccAccount=" + value + "\r\n");
        // The message quotes the raw text, so an empty value appears as "".
        const QString message = "The setting DxccAccount=\"" + QString::fromLatin1(value) +
                                "\" is not a DXCC account number (a whole number of 1 or more).";
        {
            auto form = MakeForm();
            QCOMPARE(form->LogLines().filter("DxccAccount"), QStringList{message});
            PasswordEdit(*form)->setText(QStringLiteral("pw"));
            // Re-evaluates which controls are enabled now that user and password are filled, so
            // the Download button can be clicked.
            form->ApplyEnablingRules();
            DownloadButton(*form)->click();
            // The click reports the same message as an error and never starts the login.
            QCOMPARE(errors, QStringList{message});
            errors.clear();
            QVERIFY(!form->LogLines().contains(QStringLiteral("Logging in to LotW...")));
        }
        // Only the destroyed form saved the file, and the bad value was kept as it was because the
        // field was never changed.
        QVERIFY(ReadFile(IniPath()).contains("\r\nDxccAccount=" + value + "\r\n"));

        auto form = MakeForm();
        // The new form reports the bad value again on load.
        errors.clear();
        DxccAccountEdit(*form)->setValue(2);
        // Destroying the form saves the changed field.
        form.reset();
        QVERIFY(ReadFile(IniPath()).contains("\r\nDxccAccount=2\r\n"));
    }

    // An emptied field must be stored as an empty password; otherwise the legacy key would return
    // on the next start.
    void emptyPasswordIsStored()
    {
        WriteFile(IniPath(), "[Settings]\nPassword=legacy\n");
        {
            auto form = MakeForm();
            PasswordEdit(*form)->clear();
        }
        QCOMPARE(StoredPassword(), QString());
        auto form = MakeForm();
        QCOMPARE(PasswordEdit(*form)->text(), QString());
    }

    // The window's size and position come back where they fit on a screen; elsewhere the
    // window is centred, at most as large as the screen.
    void placeRestored_data()
    {
        QTest::addColumn<QByteArray>("saved"); // the Window value
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("position"); // (-1, -1): centred
        const QPoint centred(-1, -1);
        QTest::newRow("on the screen") << QByteArray("40,30,700,450") << QSize(700, 450) << QPoint(40, 30);
        QTest::newRow("off every screen") << QByteArray("5000,4000,700,450") << QSize(700, 450) << centred;
        QTest::newRow("partly off the screen") << QByteArray("300,30,700,450") << QSize(700, 450) << centred;
        // The size is raised to the form's minimum, while the position, which fits, is kept.
        QTest::newRow("below the minimum size") << QByteArray("10,10,100,100") << QSize(670, 218) << QPoint(10, 10);
        // A Window value that does not parse gives the form's own starting size, centred.
        QTest::newRow("damaged") << QByteArray("40,30,x,450") << QSize(670, 399) << centred;
    }

    void placeRestored()
    {
        QFETCH(QByteArray, saved);
        QFETCH(QSize, size);
        QFETCH(QPoint, position);
        WriteFile(IniPath(), "[Settings]\nWindow=" + saved + "\n");
        auto form = MakeForm();
        // The place is applied once the form is shown, so the checks come after show.
        form->show();
        QCOMPARE(form->size(), size);
        if (position == QPoint(-1, -1))
            QCOMPARE(form->frameGeometry().center(),
                     form->screen()->availableGeometry().center());
        else
            QCOMPARE(form->pos(), position);
    }

    void placeSavedAndLargerThanScreen()
    {
        {
            auto form = MakeForm();
            form->show();
            form->move(40, 30);
            form->resize(720, 480);
        }
        // The place is saved as x,y,width,height.
        QVERIFY(ReadFile(IniPath()).contains("\nWindow=40,30,720,480\n"));
        {
            auto form = MakeForm();
            form->show();
            QCOMPARE(QRect(form->pos(), form->size()), QRect(40, 30, 720, 480));
        }
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        WriteFile(IniPath(), QStringLiteral("[Settings]\nWindow=0,0,%1,%2\n")
                                 .arg(screen.width() * 2)
                                 .arg(screen.height() * 2)
                                 .toLatin1());
        auto form = MakeForm();
        form->show();
        // Twice the screen is cut to the available size, but never below the form's minimum.
        QCOMPARE(form->size(), screen.expandedTo(form->minimumSize()));
        // A window never shown saves no place.
        form.reset();
        // Emptied so that any Window key found afterwards could only come from the unshown form.
        WriteFile(IniPath(), "");
        MakeForm().reset();
        QVERIFY(!ReadFile(IniPath()).contains("Window="));
    }

    // A secret storage that never answers keeps the program from ending only briefly: the
    // settings file's values are saved first, and the next start says that the password was
    // not saved.
    void closeWithSilentStorage()
    {
        WriteFile(IniPath(), "[Settings]\nPassword=legacy\n");
        // The third argument replaces the form's storage with one whose writes never finish.
        auto form = std::make_unique<TMainForm>(ProgramPath(),
                                                [this](const QString& m) { errors << m; },
                                                std::make_unique<SilentSecretStore>(IniPath()));
        UserEdit(*form)->setText(QStringLiteral("N0CALL"));
        PasswordEdit(*form)->setText(QStringLiteral("typed"));
        LogbookEdit(*form)->setText(QStringLiteral("C:\\log.mdb"));
        form->show();
        QVERIFY(form->close());
        QVERIFY(!form->isVisible());
        QElapsedTimer ending;
        ending.start();
        form.reset();
        // Although the write never answers, destruction must take less than the storage timeout.
        QVERIFY(ending.elapsed() < SecretStore::TimeoutMs);
        const QByteArray ini = ReadFile(IniPath());
        QVERIFY2(ini.contains("Call=N0CALL\n") && ini.contains("LogbookFile=C:\\log.mdb\n") &&
                     ini.contains("AdifFile=") && ini.contains("Window="),
                 ini.constData());
        // Storage got nothing, so the legacy key is kept, and PasswordNotSaved marks the failed
        // attempt for the next start.
        QVERIFY(ini.contains("Password=legacy\n")); // kept: the password is nowhere else
        QVERIFY(ini.contains("PasswordNotSaved="));
        QVERIFY(!ini.contains("typed"));

        const QString told = QStringLiteral("The password was not saved when the program last "
                                            "ended: the secure storage did not answer within 3 s.");
        {
            // This form uses the real storage, so loading also moves the legacy password into it.
            auto next = MakeForm();
            QVERIFY(next->LogLines().contains(told));
            QCOMPARE(PasswordEdit(*next)->text(), QStringLiteral("legacy"));
        }
        // Stored this time: the note and the old key go.
        QCOMPARE(StoredPassword(), QStringLiteral("legacy"));
        // Matching "Password" covers both the old key and the PasswordNotSaved note.
        QVERIFY(!ReadFile(IniPath()).contains("Password"));
        QVERIFY(!MakeForm()->LogLines().contains(told));
    }

    // A download stores the password as it starts, while the user is there to answer the
    // desktop's keyring.
    void passwordStoredWhenDownloadStarts()
    {
        auto form = MakeForm();
        auto loader = std::make_unique<FakePageLoader>();
        // A page that makes the login fail shows that the password is stored at the click,
        // whatever the login's outcome.
        loader->AddPage(QStringLiteral("https://lotw.arrl.org/lotwuser/default"), "<p>Login failed</p>");
        form->SetPageLoader(std::move(loader));
        UserEdit(*form)->setText(QStringLiteral("N0CALL"));
        PasswordEdit(*form)->setText(QStringLiteral("at download"));
        form->ApplyEnablingRules();
        DownloadButton(*form)->click();
        QCOMPARE(StoredPassword(), QStringLiteral("at download"));
    }

    void unwritableSettingsFile()
    {
        // A folder at the ini path makes the save on destruction fail.
        QDir().mkdir(IniPath()); // a directory where the file should be
        auto form = MakeFormCatchingErrors();
        UserEdit(*form)->setText(QStringLiteral("N0CALL"));
        form.reset();
        // The error names the path with native separators.
        QCOMPARE(errors, QStringList{QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(IniPath())});
        errors.clear();
    }
};

QTEST_MAIN(TestMainFormSettings)
#include "tst_mainformsettings.moc"
