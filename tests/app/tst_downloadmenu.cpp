/*
 * Checks the "Download every page again" action of the Download button's menu. The action is
 * disabled without an account. The first download loads all 7 detail pages, and a plain second
 * download loads none. The action then loads all 7 again, with no "read before" line, and produces
 * the same credit file.
 */
#include "DownloadTestWindow.h"
#include "SampleServerProcess.h"
#include "WindowParts.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QtTest>

// The Download button's menu: "Download every page again" loads the detail pages that a plain
// "Download" takes from the cache.
class TestDownloadMenu : public QObject
{
    Q_OBJECT

    static qsizetype DetailRequests(const QByteArrayList& requests)
    {
        // Counts requests whose lowercased text contains "qsodetail?", so the case of the path
        // does not matter.
        qsizetype count = 0;
        for (const QByteArray& request : requests)
            count += request.toLower().contains("qsodetail?") ? 1 : 0;
        return count;
    }

private slots:
    void everyPageAgain()
    {
        SampleServerProcess server;
        QCOMPARE(server.Start({}), QString());
        DownloadTestWindow window(server.BaseAddress());
        TMainForm& form = window.Form();
        auto* action = form.findChild<QAction*>("DownloadEveryPage");
        QVERIFY(action);
        QCOMPARE(action->text(), QString("Download every page again"));
        form.ApplyEnablingRules();
        QVERIFY(!action->isEnabled()); // as the button: no account yet

        window.Fill("K1ABC", "s3cret pass&word");
        QVERIFY(window.Download());
        const QByteArray credits = window.CreditFile();
        // The window's cache folder starts empty, so every detail page is loaded.
        QCOMPARE(DetailRequests(server.Requests()), 7);

        // The context-menu key (or a right-click) on the button opens the menu.
        form.show();
        // Waits for the window to be on screen before the event is sent to the button.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QPushButton* button = DownloadButton(form);
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5),
                              button->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(button, &key);
        auto* menu = form.findChild<QMenu*>("DownloadMenu");
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        // The menu holds only this one action.
        QCOMPARE(menu->actions(), QList<QAction*>{action});
        menu->hide();

        qsizetype before = server.Requests().size();
        QVERIFY(window.Download());
        // The second plain download takes all 7 detail pages from the cache.
        QCOMPARE(DetailRequests(server.Requests().mid(before)), 0);
        QVERIFY(form.LogLines().contains("7 of them were read before; 0 detail pages to load."));

        before = server.Requests().size();
        form.ApplyEnablingRules();
        QVERIFY(action->isEnabled());
        action->trigger();
        // The action loads all 7 pages even though they are cached.
        QCOMPARE(DetailRequests(server.Requests().mid(before)), 7);
        QVERIFY(form.LogLines().contains("    W1AW"));
        QVERIFY(form.LogLines().filter("read before").isEmpty());
        // Loading the pages again gives the same credit file as the first download.
        QCOMPARE(window.CreditFile(), credits);
        QCOMPARE(window.Errors, QStringList());
        QVERIFY(!form.DownloadRunning());
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestDownloadMenu test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_downloadmenu.moc"
