/*
 * Tests the main window through its own controls, without a display. Each test gets a fresh
 * temporary folder from init, builds a TMainForm whose program path lies in that folder, and
 * collects every reported error in errors. A running download is held open with a FakePageLoader
 * whose pages come after a delay. A single-shot timer fires during that wait so the test can
 * click, close or read states mid-download; this depends on the Download click returning only once
 * the download has ended. States condenses the four job buttons into a string such as "1110" that
 * the rows compare.
 */
#include "FakePageLoader.h"
#include "WindowParts.h"
#include "app/TMainForm.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QMap>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The window without a display: controls, enabling rules, abort, close and the log pane.
class TestMainForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Every message the form passes to its error callback, in order; init clears it, so each test
    // row starts with none.
    QStringList errors;

    // Places the program path inside this test's temporary folder, so whatever the form writes
    // beside the program stays there, and sends each error message into errors so tests can
    // compare it.
    std::unique_ptr<TMainForm> MakeForm()
    {
        return std::make_unique<TMainForm>(dir->filePath(QStringLiteral("dxcc-credits")),
                                           [this](const QString& message) { errors << message; });
    }

    // The address whose page the fake loader is given in abortOrCloseWhileWaiting, so the
    // download's first load has a page to return.
    static constexpr const char* LoginAddress = "https://lotw.arrl.org/lotwuser/default";

    // Runs inside while a download waits for its login page, which comes after 200 ms.
    static void WhileDownloading(TMainForm& form, const std::function<void()>& inside)
    {
        // The delay keeps the download inside its first page load long enough for the 20 ms timer
        // below to fire during it.
        auto loader = std::make_unique<FakePageLoader>();
        loader->DelayMs = 200;
        // The form takes ownership of the loader; later loads in this form's download go through
        // it.
        form.SetPageLoader(std::move(loader));
        bool ran = false;
        // Parented to the form, so the timer is dropped with the form; 20 ms is well inside the
        // 200 ms wait, so inside runs while the download still waits.
        QTimer::singleShot(20, &form, [&] {
            ran = true;
            inside();
        });
        // Download starts disabled until the rules run, and clicking a disabled button does
        // nothing, so the rules are applied here instead of waiting for an idle pass.
        form.ApplyEnablingRules();
        QVERIFY(DownloadButton(form)->isEnabled());
        // Returns only once the download has finished, after the timer's callback has run during
        // its wait.
        DownloadButton(form)->click();
        // Proves inside ran during the click; a failure here returns from this helper only, not
        // from the calling test.
        QVERIFY(ran);
    }

    // Writes one byte so the path names an existing, non-empty regular file, which the enabling
    // rules count as present; returns its full path.
    QString MakeFile(const QString& name)
    {
        QFile file(dir->filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write("x");
        return file.fileName();
    }

    // One character per button in the order Download, Verify, Write, Abort, '1' for enabled: for
    // example, "0001" is a running download with only Abort available.
    static QString States(TMainForm& form)
    {
        QString s;
        for (QPushButton* b : {DownloadButton(form), VerifyButton(form), WriteButton(form), AbortButton(form)})
            s += b->isEnabled() ? u'1' : u'0';
        return s;
    }

private slots:
    // QtTest calls this before each test function and each data row, so files and folders made by
    // one row are never seen by the next.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        errors.clear();
    }

    // Checks the laid-out window: its fixed default and minimum sizes, the password masking, the
    // read-only unwrapped log pane, the progress range and the object names.
    void controls()
    {
        auto form = MakeForm();
        // The title is compared exactly, including its trailing space.
        QCOMPARE(form->windowTitle(), QStringLiteral("Download DXCC Credits from LotW "));
        QCOMPARE(form->size(), QSize(670, 399));
        QCOMPARE(form->minimumSize(), QSize(670, 218));
        QCOMPARE(PasswordEdit(*form)->echoMode(), QLineEdit::Password);
        QVERIFY(LogView(*form)->isReadOnly());
        QCOMPARE(LogView(*form)->lineWrapMode(), QPlainTextEdit::NoWrap);
        // What the user sees: every character of a log line takes the same room.
        const QFontMetrics metrics(LogView(*form)->font());
        const QString sample = QStringLiteral("ERR: Not in log:   <CALL:4>W1AW iIlmMW.0_");
        // Each character, narrow or wide, is measured against 'M'; a proportional font would fail
        // on 'i' or 'W'.
        for (const QChar c : sample)
            QCOMPARE(metrics.horizontalAdvance(c), metrics.horizontalAdvance(u'M'));
        QCOMPARE(ProgressBar(*form)->minimum(), 0);
        QCOMPARE(ProgressBar(*form)->maximum(), 100);
        QCOMPARE(ProgressBar(*form)->value(), 0);
        // The object names a screen reader and the tests find the controls by, each once.
        const QList<std::pair<QString, const char*>> named = {
            {"Panel1", "QFrame"},          {"Panel2", "QFrame"},          {"Label1", "QLabel"},
            {"Label2", "QLabel"},          {"Label3", "QLabel"},          {"Label4", "QLabel"},
            {"Edit1", "QLineEdit"},        {"Edit2", "QLineEdit"},        {"Edit3", "QLineEdit"},
            {"Edit4", "QLineEdit"},        {"BitBtn1", "QPushButton"},    {"BitBtn2", "QPushButton"},
            {"BitBtn3", "QPushButton"},    {"BitBtn4", "QPushButton"},    {"SpeedButton1", "QToolButton"},
            {"SpeedButton2", "QToolButton"}, {"RichEdit1", "QPlainTextEdit"},
            {"Label5", "QLabel"},          {"SpinEdit1", "QSpinBox"},
            {"ProgressBar1", "QProgressBar"}};
        // findChildren by name catches a name given twice; inherits checks the class through the
        // meta-object, so subclasses pass.
        for (const auto& [name, className] : named) {
            const QList<QWidget*> found = form->findChildren<QWidget*>(name);
            QCOMPARE(found.size(), 1);
            QVERIFY2(found.first()->inherits(className), qPrintable(name));
        }
    }

    // Many controls share the tooltip "Abort download"; Label4, Edit4 and SpeedButton2 have no
    // tooltip at all. The caption column is checked only for labels and buttons.
    void captionsAndHints_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        const QString panel = QStringLiteral("Abort download");
        QTest::newRow("Label1") << "Label1" << "LotW Username" << panel;
        QTest::newRow("Label2") << "Label2" << "LotW Password" << panel;
        QTest::newRow("Label3") << "Label3" << "Save Credits to ADIF File" << panel;
        QTest::newRow("Label5") << "Label5" << "DXCC account" << panel;
        QTest::newRow("SpinEdit1") << "SpinEdit1" << "" << panel;
        QTest::newRow("Label4") << "Label4" << "Write Credits to DX Keeper Logbook" << "";
        QTest::newRow("Edit1") << "Edit1" << "" << panel;
        QTest::newRow("Edit2") << "Edit2" << "" << panel;
        QTest::newRow("Edit3") << "Edit3" << "" << panel;
        QTest::newRow("Edit4") << "Edit4" << "" << "";
        QTest::newRow("SpeedButton1") << "SpeedButton1" << "" << panel;
        QTest::newRow("SpeedButton2") << "SpeedButton2" << "" << "";
        QTest::newRow("BitBtn1") << "BitBtn1" << "Download" << "Download DXCC Credits from the LoTW server";
        QTest::newRow("BitBtn4") << "BitBtn4" << "Abort" << panel;
        QTest::newRow("BitBtn2") << "BitBtn2" << "Verify" << "Check DXCC credits against the DX Keeper database";
        QTest::newRow("BitBtn3") << "BitBtn3" << "Write" << "Write DXCC credits to the DX Keeper database";
    }

    // Only labels and buttons have their text compared; QAbstractButton covers both the push
    // buttons and the tool buttons, so the tool buttons must have empty text and, like every
    // button, an icon.
    void captionsAndHints()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        auto form = MakeForm();
        QWidget* w = form->findChild<QWidget*>(name);
        QVERIFY(w);
        QCOMPARE(w->toolTip(), hint);
        if (auto* label = qobject_cast<QLabel*>(w))
            QCOMPARE(label->text(), caption);
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            QCOMPARE(button->text(), caption);
            QVERIFY(!button->icon().isNull());
        }
    }

    // The control that has the keyboard: the spin box for its own line edit.
    static QWidget* FocusedControl()
    {
        // A spin box's focus rests in its inner line edit, whose parent is the spin box; mapping
        // back lets the order list name the spin box.
        QWidget* w = QApplication::focusWidget();
        if (w && qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            return w->parentWidget();
        return w;
    }

    // Tab walks the fields and buttons in the window's order, the account field after the top
    // panel's buttons; Shift+Tab walks back; the folder buttons and the labels are left out.
    void keyboardOrder()
    {
        // The window has to be shown, exposed and active for focus and key events to reach it.
        auto form = MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QApplication::setActiveWindow(form.get());
        // Focus arrives through events after activation, so the first control is waited for rather
        // than read at once.
        QTRY_COMPARE(FocusedControl(), static_cast<QWidget*>(UserEdit(*form)));
        const QList<QWidget*> order = {UserEdit(*form),       PasswordEdit(*form),
                                       CreditFileEdit(*form), DownloadButton(*form),
                                       AbortButton(*form),    DxccAccountEdit(*form),
                                       LogbookEdit(*form),    VerifyButton(*form),
                                       WriteButton(*form),    LogView(*form)};
        // Every control enabled, so that Tab stops at each.
        for (QWidget* w : order)
            w->setEnabled(true);
        // Starts at 1 because focus is already on the first control; each Tab goes to the widget
        // that holds focus, as a key press would.
        for (qsizetype i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(FocusedControl() == order.at(i), qPrintable(order.at(i)->objectName()));
        }
        // Starts one before the last, since the forward walk left focus on the last control, and
        // walks back to the first.
        for (qsizetype i = order.size() - 2; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QVERIFY2(FocusedControl() == order.at(i), qPrintable(order.at(i)->objectName()));
        }
    }

    // F4 and Alt+Down in a path field open its file chooser, which fills the field; other keys
    // do not.
    void pathFieldKeys_data()
    {
        // Keys and modifiers are stored as ints and cast back to Qt::Key and Qt::KeyboardModifiers
        // in the test.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        const int none = Qt::NoModifier;
        QTest::newRow("F4 in the credit file") << "Edit3" << int(Qt::Key_F4) << none << true;
        QTest::newRow("Alt+Down in the credit file")
            << "Edit3" << int(Qt::Key_Down) << int(Qt::AltModifier) << true;
        QTest::newRow("F4 in the logbook") << "Edit4" << int(Qt::Key_F4) << none << true;
        QTest::newRow("Alt+Down in the logbook")
            << "Edit4" << int(Qt::Key_Down) << int(Qt::AltModifier) << true;
        QTest::newRow("Down alone") << "Edit3" << int(Qt::Key_Down) << none << false;
        QTest::newRow("Shift+F4") << "Edit4" << int(Qt::Key_F4) << int(Qt::ShiftModifier) << false;
        QTest::newRow("F4 in the user name") << "Edit1" << int(Qt::Key_F4) << none << false;
    }

    void pathFieldKeys()
    {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, opens);
        auto form = MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QApplication::setActiveWindow(form.get());
        // The field must have focus for the key to act on it, and it gets a known text that the
        // chooser should receive as its current value.
        auto* edit = Part<QLineEdit>(*form, qPrintable(field));
        edit->setText(QStringLiteral("before"));
        edit->setFocus();
        QStringList asked;
        // Replaces the real file dialog, recording which field asked and with what text, and
        // answers with a fixed path.
        form->AskForFile = [&](TMainForm::PathField which, const QString& current) {
            asked << QString::number(int(which)) + u' ' + current;
            return QStringLiteral("/chosen/file");
        };
        // For the rows that must not open, any call of the chooser would leave asked non-empty.
        QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (!opens) {
            QCOMPARE(asked, QStringList());
            return;
        }
        // Edit3 is the credit-file field, Edit4 the logbook field; only these two rows reach this
        // point.
        const TMainForm::PathField which =
            field == u"Edit3" ? TMainForm::PathField::CreditFile : TMainForm::PathField::Logbook;
        QCOMPARE(asked, QStringList{QString::number(int(which)) + QStringLiteral(" before")});
        // The field shows the chosen path with the platform's separators, so on Windows the
        // slashes come back as backslashes.
        QCOMPARE(edit->text(), QDir::toNativeSeparators(QStringLiteral("/chosen/file")));
        // The field keeps the keyboard and shows no selection, unlike a field reached by Tab.
        QCOMPARE(FocusedControl(), static_cast<QWidget*>(edit));
        QVERIFY(!edit->hasSelectedText());
        // A chooser closed without a file leaves the field.
        form->AskForFile = [](TMainForm::PathField, const QString&) { return QString(); };
        QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(edit->text(), QDir::toNativeSeparators(QStringLiteral("/chosen/file")));
    }

    // After a download the focus is where it was when the download started, or on "Download"
    // when that control cannot take it; never in a field with its whole text selected (as Tab
    // would leave it).
    void focusAfterDownload_data()
    {
        QTest::addColumn<QString>("startFocus"); // "" when the window's focus is cleared
        QTest::addColumn<bool>("fromMenu");      // the button's menu: every page again
        QTest::addColumn<QString>("endFocus");
        QTest::newRow("Download clicked") << "BitBtn1" << false << "BitBtn1";
        QTest::newRow("from the menu, focus in the logbook field")
            << "Edit4" << true << "Edit4";
        QTest::newRow("from the menu, focus in the account field")
            << "SpinEdit1" << true << "SpinEdit1";
        QTest::newRow("from the menu, no focus") << "" << true << "BitBtn1";
    }

    // Drives a download with valid fields, aborts it from the keyboard during the first page's
    // wait, then checks where focus ended up.
    void focusAfterDownload()
    {
        QFETCH(QString, startFocus);
        QFETCH(bool, fromMenu);
        QFETCH(QString, endFocus);
        auto form = MakeForm();
        UserEdit(*form)->setText(QStringLiteral("N0CALL"));
        PasswordEdit(*form)->setText(QStringLiteral("pw"));
        LogbookEdit(*form)->setText(MakeFile(QStringLiteral("b.mdb")));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QApplication::setActiveWindow(form.get());
        // Enables Download and the menu action's conditions before the download is started.
        form->ApplyEnablingRules();
        // An empty startFocus row leaves the window without a focused control, which the form must
        // handle by falling back to Download.
        if (startFocus.isEmpty()) {
            if (QWidget* w = QApplication::focusWidget())
                w->clearFocus();
        } else {
            form->findChild<QWidget*>(startFocus)->setFocus(Qt::OtherFocusReason);
        }
        QWidget* duringAbort = nullptr;
        QStringList selectedDuring;
        auto loader = std::make_unique<FakePageLoader>();
        loader->DelayMs = 2000; // the abort below comes within the first page's wait
        form->SetPageLoader(std::move(loader));
        QTimer::singleShot(20, form.get(), [&] {
            // "Abort" pressed from the keyboard: it is disabled under the focus.
            AbortButton(*form)->setFocus(Qt::OtherFocusReason);
            // Abort disables itself, so focus cannot stay there; what the form moves it to is
            // recorded, along with any line edit left with selected text.
            AbortButton(*form)->click();
            form->ApplyEnablingRules();
            duringAbort = FocusedControl();
            for (QLineEdit* edit : form->findChildren<QLineEdit*>())
                if (edit->hasSelectedText())
                    selectedDuring << edit->objectName();
        });
        // The action named DownloadEveryPage is the button's menu entry that fetches every page
        // again.
        if (fromMenu)
            form->findChild<QAction*>(QStringLiteral("DownloadEveryPage"))->trigger();
        else
            DownloadButton(*form)->click();
        // Once the trigger or click returns, the aborted download has fully returned.
        QVERIFY(!form->DownloadRunning());
        QVERIFY(duringAbort);
        QVERIFY(duringAbort != AbortButton(*form));
        QCOMPARE(selectedDuring, QStringList());
        // endFocus is the control focused at start, or BitBtn1 when no control had focus.
        QCOMPARE(FocusedControl(), form->findChild<QWidget*>(endFocus));
        for (QLineEdit* edit : form->findChildren<QLineEdit*>())
            QVERIFY2(!edit->hasSelectedText(), qPrintable(edit->objectName()));
    }

    // What a screen reader says of each control: the label's text or the caption as its name,
    // and a description of its own, not the panel's hint; the tool tips stay as they were.
    void accessibleNames_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("described"); // a part of its description
        QTest::newRow("Edit1") << "Edit1" << "LotW Username" << "user name";
        QTest::newRow("Edit2") << "Edit2" << "LotW Password" << "password";
        QTest::newRow("Edit3") << "Edit3" << "Save Credits to ADIF File"
                               << "F4 or Alt+Down opens a file chooser";
        QTest::newRow("SpinEdit1") << "SpinEdit1" << "DXCC account" << "credit file of its own";
        QTest::newRow("Edit4") << "Edit4" << "Write Credits to DX Keeper Logbook"
                               << "F4 or Alt+Down opens a file chooser";
        QTest::newRow("SpeedButton1") << "SpeedButton1" << "Choose the ADIF file" << "F4";
        QTest::newRow("SpeedButton2") << "SpeedButton2" << "Choose the logbook" << "F4";
        QTest::newRow("BitBtn1") << "BitBtn1" << "Download" << "from LoTW";
        QTest::newRow("BitBtn4") << "BitBtn4" << "Abort" << "Stops the running download";
        QTest::newRow("BitBtn2") << "BitBtn2" << "Verify" << "without changing it";
        QTest::newRow("BitBtn3") << "BitBtn3" << "Write" << "marks every matched QSO";
        QTest::newRow("RichEdit1") << "RichEdit1" << "Log" << "line by line";
    }

    // Reads the name and description through the accessibility interface, which is what a screen
    // reader queries, rather than from the widget properties.
    void accessibleNames()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(QString, described);
        auto form = MakeForm();
        QWidget* w = form->findChild<QWidget*>(control);
        QVERIFY(w);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        QVERIFY(face);
        QCOMPARE(face->text(QAccessible::Name), name);
        const QString description = face->text(QAccessible::Description);
        QVERIFY2(description.contains(described), qPrintable(description));
        // The description must not simply repeat the panel tooltip that several controls share.
        QVERIFY(description != QStringLiteral("Abort download"));
        // No two controls are described alike.
        for (QWidget* other : form->findChildren<QWidget*>())
            if (other != w && !qobject_cast<QLabel*>(other))
                QVERIFY2(other->accessibleDescription() != w->accessibleDescription(),
                         qPrintable(other->objectName()));
    }

    // The rows pin down the rules: Download needs user and password non-empty (spaces count as
    // filled); Verify and Write need both paths to be existing files, not folders; a running
    // download leaves only Abort. For example, "empty user" with both files present gives "0110".
    void enablingRules_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("adif");    // "file", "dir", "missing", "empty"
        QTest::addColumn<QString>("logbook"); // the same
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("states"); // Download, Verify, Write, Abort
        QTest::newRow("all filled, no credit file") << "N0CALL" << "pw" << "missing" << "file" << false << "1000";
        QTest::newRow("all present") << "N0CALL" << "pw" << "file" << "file" << false << "1110";
        QTest::newRow("blank user counts as filled") << "  " << "pw" << "file" << "file" << false << "1110";
        QTest::newRow("empty user") << "" << "pw" << "file" << "file" << false << "0110";
        QTest::newRow("empty password") << "N0CALL" << "" << "file" << "file" << false << "0110";
        QTest::newRow("directory as credit file") << "N0CALL" << "pw" << "dir" << "file" << false << "1000";
        QTest::newRow("directory as logbook") << "N0CALL" << "pw" << "file" << "dir" << false << "1000";
        QTest::newRow("missing logbook") << "N0CALL" << "pw" << "file" << "missing" << false << "1000";
        QTest::newRow("empty paths") << "N0CALL" << "pw" << "empty" << "empty" << false << "1000";
        QTest::newRow("busy") << "N0CALL" << "pw" << "file" << "file" << true << "0001";
    }

    void enablingRules()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, adif);
        QFETCH(QString, logbook);
        QFETCH(bool, busy);
        QFETCH(QString, states);
        auto form = MakeForm();
        // "file" makes a one-byte file, "dir" makes a folder, "missing" names a path that is never
        // created, and any other kind gives an empty path.
        const auto path = [this](const QString& kind, const QString& name) {
            if (kind == QLatin1String("file"))
                return MakeFile(name);
            if (kind == QLatin1String("dir")) {
                QDir(dir->path()).mkdir(name);
                return dir->filePath(name);
            }
            return kind == QLatin1String("missing") ? dir->filePath(name) : QString();
        };
        UserEdit(*form)->setText(user);
        PasswordEdit(*form)->setText(password);
        CreditFileEdit(*form)->setText(path(adif, QStringLiteral("credits.adi")));
        LogbookEdit(*form)->setText(path(logbook, QStringLiteral("log.mdb")));
        QString seen;
        // The busy row applies and reads the rules inside WhileDownloading's wait, when the form
        // reports a download running.
        if (busy) {
            WhileDownloading(*form, [&] {
                form->ApplyEnablingRules();
                seen = States(*form);
            });
        } else {
            form->ApplyEnablingRules();
            seen = States(*form);
        }
        QCOMPARE(seen, states);
    }

    // A folder in a path field is named as the reason Verify and Write stay disabled, in the
    // field's tooltip; the field's own hint (the panel's, or none) comes back with a file.
    void folderNamedAsReason_data()
    {
        QTest::addColumn<bool>("creditFolder");
        QTest::addColumn<bool>("logbookFolder");
        QTest::newRow("logbook is a folder") << false << true;
        QTest::newRow("credit file is a folder") << true << false;
        QTest::newRow("both are folders") << true << true;
    }

    void folderNamedAsReason()
    {
        QFETCH(bool, creditFolder);
        QFETCH(bool, logbookFolder);
        auto form = MakeForm();
        // The folders carry file extensions, so only checking the disk, not the name, can tell
        // they are folders.
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("folder.adi")));
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("folder.mdb")));
        const QString folderAdi = dir->filePath(QStringLiteral("folder.adi"));
        const QString folderMdb = dir->filePath(QStringLiteral("folder.mdb"));
        CreditFileEdit(*form)->setText(creditFolder ? folderAdi : MakeFile("credits.adi"));
        LogbookEdit(*form)->setText(logbookFolder ? folderMdb : MakeFile("log.mdb"));
        form->ApplyEnablingRules();
        QVERIFY(!VerifyButton(*form)->isEnabled());
        // The reason names the path with native separators; without a folder, Edit3 goes back to
        // the shared panel tooltip and Edit4 to no tooltip, as in captionsAndHints.
        QCOMPARE(CreditFileEdit(*form)->toolTip(),
                 creditFolder
                     ? QDir::toNativeSeparators(folderAdi) + " is a folder, not a credit file"
                     : QStringLiteral("Abort download"));
        QCOMPARE(LogbookEdit(*form)->toolTip(),
                 logbookFolder
                     ? QDir::toNativeSeparators(folderMdb) + " is a folder, not a logbook file"
                     : QString());

        // Replacing both folders with files has to restore the normal tooltips and enable Verify
        // on the next rules pass.
        CreditFileEdit(*form)->setText(MakeFile("credits.adi"));
        LogbookEdit(*form)->setText(MakeFile("log.mdb"));
        form->ApplyEnablingRules();
        QVERIFY(VerifyButton(*form)->isEnabled());
        QCOMPARE(CreditFileEdit(*form)->toolTip(), QStringLiteral("Abort download"));
        QCOMPARE(LogbookEdit(*form)->toolTip(), QString());
    }

    // Verify of a credit file without any ADIF record: the error box and the log's last lines
    // ask whether it is the right file, after the summary or the error that ended the run.
    void noCreditRecord_data()
    {
        // An empty file ends with a summary of zero counts; a file of plain text ends with "Range
        // check error" before the question.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("before"); // the log's line before the question
        QTest::newRow("empty file") << QByteArray()
                                    << "0 ADIF lines processed, 0 QSO's verified, 0 errors, 0 "
                                       "warnings.";
        QTest::newRow("two lines of text")
            << QByteArray("hello\r\nworld\r\n") << "Range check error";
    }

    void noCreditRecord()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, before);
        QFile credits(dir->filePath(QStringLiteral("credits.adi")));
        QVERIFY(credits.open(QIODevice::WriteOnly));
        credits.write(content);
        credits.close();
        const QString logbook = dir->filePath(QStringLiteral("log.mdb"));
        // A copy of the fixture logbook, so Verify never touches the fixture itself.
        QVERIFY(QFile::copy(QStringLiteral(DXCC_FIXTURES_DIR "/small-v2000.mdb"), logbook));
        // Makes the copy readable and writable by the owner, whatever permissions the fixture had.
        QFile(logbook).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        auto form = MakeForm();
        CreditFileEdit(*form)->setText(credits.fileName());
        LogbookEdit(*form)->setText(logbook);
        // Verify is enabled only after the rules see both files, and clicking it while disabled
        // would do nothing.
        form->ApplyEnablingRules();
        VerifyButton(*form)->click();
        const QString question = "No credit record in " +
                                 QDir::toNativeSeparators(credits.fileName()) +
                                 ": is it the credit file that Download writes?";
        // When the run ended in an error, the error box gets that error and the question joined by
        // a newline in one message; after a summary it gets the question alone.
        QCOMPARE(errors,
                 QStringList{before == "Range check error" ? before + '\n' + question : question});
        const QStringList lines = form->LogLines();
        // The log's last two lines are the line before the question and the question itself.
        QCOMPARE(lines.mid(lines.size() - 2), (QStringList{before, question}));
    }

    // No ApplyEnablingRules call is made here; the Download state must change through the form's
    // own handling while the event loop runs.
    void rulesFollowIdlePasses()
    {
        auto form = MakeForm();
        form->show();
        // The rules run whenever the event loop is about to wait.
        const auto runEventLoop = [] {
            // A local loop running for 50 ms lets the loop go idle at least once.
            QEventLoop loop;
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
            loop.exec();
        };
        UserEdit(*form)->setText(QStringLiteral("N0CALL"));
        PasswordEdit(*form)->setText(QStringLiteral("pw"));
        runEventLoop();
        QVERIFY(DownloadButton(*form)->isEnabled());
        PasswordEdit(*form)->clear();
        runEventLoop();
        QVERIFY(!DownloadButton(*form)->isEnabled());
    }

    // Busy must drop as soon as Abort is clicked, while the download call is still inside its
    // wait.
    void abortClearsBusy()
    {
        auto form = MakeForm();
        UserEdit(*form)->setText(QStringLiteral("N0CALL"));
        PasswordEdit(*form)->setText(QStringLiteral("pw"));
        bool busyBefore = false;
        QString lastLine;
        WhileDownloading(*form, [&] {
            busyBefore = form->Busy();
            AbortButton(*form)->click();
            QVERIFY(!form->Busy());
            lastLine = form->LogLines().last();
        });
        // The log's last line at that moment is the abort message, and once the download returns
        // and the rules run, Abort is disabled again.
        QVERIFY(busyBefore);
        QCOMPARE(lastLine, QStringLiteral("Aborting operation..."));
        form->ApplyEnablingRules();
        QVERIFY(!AbortButton(*form)->isEnabled());
    }

    // Closing with no download running is accepted at once, and the abort message is still logged.
    void closeWhileIdle()
    {
        auto form = MakeForm();
        form->show();
        QVERIFY(form->close());
        QVERIFY(!form->isVisible());
        QCOMPARE(form->LogLines().last(), QStringLiteral("Aborting operation..."));
    }

    // A download whose login page takes a while: while it waits, events are processed, so
    // "Abort" and the close box work; the load in progress ends at once, and the window closes
    // only once the download has returned.
    void abortOrCloseWhileWaiting_data()
    {
        QTest::addColumn<bool>("viaClose");
        QTest::newRow("abort") << false;
        QTest::newRow("close") << true;
    }

    // Holds a download with every field filled in its 300 ms login load, then aborts or closes it
    // 20 ms in.
    void abortOrCloseWhileWaiting()
    {
        QFETCH(bool, viaClose);
        auto form = MakeForm();
        UserEdit(*form)->setText(QStringLiteral("N0CALL"));
        PasswordEdit(*form)->setText(QStringLiteral("pw"));
        CreditFileEdit(*form)->setText(MakeFile(QStringLiteral("a.adi")));
        LogbookEdit(*form)->setText(MakeFile(QStringLiteral("b.mdb")));
        form->show();
        QStringList seen;
        bool closedInside = true;
        // The settings path is read before the download, so its absence and then its presence can
        // be checked around destruction.
        const QString ini = form->SettingsFilePath();
        auto loader = std::make_unique<FakePageLoader>();
        // The login address has a page, so the first load finds one and does not end the download
        // early.
        loader->AddPage(LoginAddress, "<p>Your QSOs</p>");
        loader->DelayMs = 300;
        form->SetPageLoader(std::move(loader));
        QTimer::singleShot(20, form.get(), [&] {
            seen << States(*form);
            if (viaClose)
                form->close();
            else
                AbortButton(*form)->click();
            form->ApplyEnablingRules();
            seen << States(*form); // stopped but not yet returned: all stay disabled
            closedInside = !form->isVisible();
        });
        form->ApplyEnablingRules();
        QVERIFY(DownloadButton(*form)->isEnabled());
        DownloadButton(*form)->click();
        // During the wait only Abort is enabled; right after the stop nothing is, because the
        // download has not yet returned.
        QCOMPARE(seen, QStringList({"0001", "0000"}));
        // The window stays visible inside the callback, so the close waits for the download to
        // return.
        QVERIFY(!closedInside);
        QCOMPARE(form->LogLines().last(), QStringLiteral("Aborting operation..."));
        if (viaClose) {
            QVERIFY(!form->isVisible()); // closed once the download returned
            QVERIFY(!QFile::exists(ini)); // settings are saved when the window is destroyed
            form.reset();
            QVERIFY(QFile::exists(ini));
        } else {
            QVERIFY(form->isVisible());
            // After an abort the window stays usable, and with both files present the rules give
            // Download, Verify and Write back.
            QCOMPARE(States(*form), QStringLiteral("1110"));
        }
    }

    // Each Log call adds its text split at CR, each part its own line: "\rDownloading" gives ""
    // and "Downloading", and "Comparing...\r\r" gives three lines, two of them empty. Bytes that
    // are not UTF-8 are read as a single-byte code page, giving the characters of the expected
    // UTF-8 string.
    void logLines_data()
    {
        QTest::addColumn<QByteArrayList>("texts");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("plain") << QByteArrayList{"one", "two"} << QStringList{"one", "two"};
        QTest::newRow("CR inside") << QByteArrayList{"a\rb"} << QStringList{"a", "b"};
        QTest::newRow("leading CR") << QByteArrayList{"x", "\rDownloading"}
                                    << QStringList{"x", "", "Downloading"};
        QTest::newRow("two trailing CRs") << QByteArrayList{"Comparing...\r\r", "next"}
                                          << QStringList{"Comparing...", "", "", "next"};
        QTest::newRow("code page bytes") << QByteArrayList{"\xe9t\xe9"}
                                         << QStringList{QString::fromUtf8("\xc3\xa9t\xc3\xa9")};
    }

    void logLines()
    {
        QFETCH(QByteArrayList, texts);
        QFETCH(QStringList, lines);
        auto form = MakeForm();
        // Empties the pane first, so only the lines of these calls are compared.
        LogView(*form)->clear();
        for (const QByteArray& t : texts)
            form->Log(t);
        QCOMPARE(form->LogLines(), lines);
    }

    // The button's error reaches the error box, and the log pane says why the run ended; the
    // window goes on.
    void handlerErrorShown_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Verify") << "BitBtn2";
        QTest::newRow("Write") << "BitBtn3";
    }

    void handlerErrorShown()
    {
        QFETCH(QString, button);
        auto form = MakeForm();
        // A credit path that does not exist, so the button's handler fails with an error that
        // names the file.
        CreditFileEdit(*form)->setText(dir->filePath(QStringLiteral("none.adi")));
        QPushButton* run = Part<QPushButton>(*form, button.toLatin1().constData());
        // Enabled by hand, since the enabling rules would keep the button disabled with a missing
        // file.
        run->setEnabled(true);
        run->click();
        // Exactly one error is reported, and the log's last line repeats it; Busy is cleared
        // afterwards, so the window can go on.
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().contains(QStringLiteral("none.adi")));
        QCOMPARE(form->LogLines().last(), errors.first());
        QVERIFY(!form->Busy());
    }

    // A wider window stretches the two path fields; the folder buttons and the job buttons keep
    // their distance from the right edge, and the rest stays where it was.
    void fieldsStretch()
    {
        auto form = MakeForm();
        form->show();
        // Records the geometry of each named control whose name starts with Edit, Label, SpinEdit
        // or SpeedButton, or contains Btn.
        const auto places = [&] {
            QMap<QString, QRect> at;
            for (QWidget* w : form->findChildren<QWidget*>())
                if (w->objectName().startsWith(u"Edit") || w->objectName().startsWith(u"Label") ||
                    w->objectName().startsWith(u"SpinEdit") || w->objectName().contains(u"Btn") ||
                    w->objectName().startsWith(u"SpeedButton"))
                    at[w->objectName()] = w->geometry();
            return at;
        };
        const QMap<QString, QRect> before = places();
        // 16 = five labels, four edits, one spin box, four push buttons and two tool buttons; a
        // different count means a control was added, renamed or lost.
        QCOMPARE(before.size(), 16);
        constexpr int Wider = 250;
        form->resize(form->width() + Wider, form->height());
        // Lets the resize and the layout it triggers take effect before the geometry is read
        // again.
        QCoreApplication::processEvents();
        const QMap<QString, QRect> after = places();
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const QString& name = it.key();
            QRect expected = it.value();
            // The path fields gain the full 250 pixels of width, the buttons move right by 250,
            // and every other control keeps its exact rectangle.
            if (name == u"Edit3" || name == u"Edit4")
                expected.setWidth(expected.width() + Wider);
            else if (name.contains(u"Btn") || name.startsWith(u"SpeedButton"))
                expected.translate(Wider, 0);
            QVERIFY2(after.value(name) == expected, qPrintable(name));
        }
        // Download stays 208 pixels from the panel's right edge, the distance it has in the
        // 670-pixel-wide layout, where it sits at x = 462.
        QCOMPARE(Part<QFrame>(*form, "Panel1")->width() - DownloadButton(*form)->x(),
                 670 - 462);
        // Back to the smallest width: everything as laid out.
        form->resize(form->minimumSize());
        QCoreApplication::processEvents();
        // Shrinking back must give every control exactly its original rectangle.
        QCOMPARE(places(), before);
    }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
