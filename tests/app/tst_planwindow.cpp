// The plan window through its controls: opened from the menu of Verify, non-modal, the filter by
// award, "Open in a spreadsheet", with the keyboard only, accessible names, and a Write of
// another run that the window does not wait for.

#include "../plan/PlanFixture.h"
#include "WindowParts.h"

#include "app/PlanWindow.h"
#include "app/TMainForm.h"
#include "logbook/FileLock.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>

class TestPlanWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TMainForm> form;
    QStringList errors;
    QString creditFile, logbook;

    PlanWindow* Plan() const { return form->findChild<PlanWindow*>("PlanWindow"); }
    template <class T> T* In(const char* name) const { return Part<T>(*Plan(), name); }
    QAbstractItemModel* Model() const { return In<QTableView>("PlanTable")->model(); }

    static QStringList Column(const QAbstractItemModel* model, int column)
    {
        QStringList cells;
        for (int r = 0; r < model->rowCount(); ++r)
            cells << model->index(r, column).data().toString();
        return cells;
    }


private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        logbook = PlanFixture::Make(*dir);
        creditFile = dir->filePath(QStringLiteral("credits.adi"));
        WriteAll(creditFile,
                 "<EOH>\r\n<CALL:4>W1AW<QSO_DATE:8>20230115<TIME_ON:6>000000<BAND:3>20M"
                 "<MODE:3>SSB<DXCC:3>291<LOTW_QSL_RCVD:1>V<CREDIT_GRANTED:4>DXCC<EOR>\r\n");
        errors.clear();
        form = std::make_unique<TMainForm>(dir->filePath(QStringLiteral("dxcc-credits")),
                                           [this](const QString& message) { errors << message; });
        CreditFileEdit(*form)->setText(creditFile);
        LogbookEdit(*form)->setText(logbook);
        form->ApplyEnablingRules(); // Verify takes the menu key once it is enabled
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    void cleanup() { form.reset(); }

    // With the keyboard only: the menu key on Verify, the entry, the table, the filter and the
    // spreadsheet, Escape.
    void keyboardOnly()
    {
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        VerifyButton(*form)->setFocus();
        QMenu* menu = OpenReconcileMenu(*form, VerifyButton(*form));
        QVERIFY(menu);
        auto* action = form->findChild<QAction*>("PlanSubmissions");
        QCOMPARE(menu->actions().value(1), action);
        QCOMPARE(action->text(), QStringLiteral("Plan what to submit..."));
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QVERIFY(Plan() && Plan()->isVisible());
        QVERIFY(!Plan()->isModal());
        QVERIFY(QTest::qWaitForWindowActive(Plan()));
        QCOMPARE(errors, QStringList());
        QCOMPARE(In<QLabel>("PlanSummary")->text(),
                 QStringLiteral("8 QSOs confirmed but not credited would add 25 credits: 5 new "
                                "entities, 7 band slots, 6 mode slots, 6 Challenge slots. wrn: 2 "
                                "confirmed QSOs have no DXCC entity (DXCCID) and were not "
                                "planned."));
        auto* table = In<QTableView>("PlanTable");
        QTRY_COMPARE(QApplication::focusWidget(), table);
        QCOMPARE(table->currentIndex().row(), 0);
        QTest::keyClick(table, Qt::Key_Down);
        QCOMPARE(table->currentIndex().row(), 1);

        // Alt+A goes to the award filter; the arrow keys choose an award.
        QTest::keyClick(table, Qt::Key_A, Qt::AltModifier);
        auto* filter = In<QComboBox>("AwardFilter");
        QCOMPARE(QApplication::focusWidget(), filter);
        QTest::keyClick(filter, Qt::Key_Down); // DXCC-M
        QTest::keyClick(filter, Qt::Key_Down); // DXCC-CW
        QCOMPARE(filter->currentText(), QStringLiteral("DXCC-CW"));
        QCOMPARE(Column(Model(), 0), (QStringList{"DXCC-CW", "DXCC-CW"}));
        QCOMPARE(Column(Model(), 4), (QStringList{"15", "6"}));
        QTest::keyClick(filter, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), table);

        // Alt+O opens the plan file through the seam.
        QList<QUrl> opened;
        Plan()->OpenUrl = [&](const QUrl& url) {
            opened << url;
            return true;
        };
        QTest::keyClick(table, Qt::Key_O, Qt::AltModifier);
        QTRY_COMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(
                                 dir->filePath(QStringLiteral("credits-to-submit.csv")))});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!Plan()->isVisible());
    }

    // A Verify while the plan is open makes the plan again: a credit for QSO 6 fills CW 291.
    void madeAgainAfterVerify()
    {
        form->OpenPlan();
        QVERIFY(Column(Model(), 4).contains(QStringLiteral("6")));
        QFile credits(creditFile);
        QVERIFY(credits.open(QIODevice::Append));
        credits.write("<CALL:4>W1AW<QSO_DATE:8>20230115<TIME_ON:6>143000<BAND:3>20M<MODE:2>CW"
                      "<DXCC:3>291<LOTW_QSL_RCVD:1>V<CREDIT_GRANTED:4>DXCC<EOR>\r\n");
        credits.close();
        form->ApplyEnablingRules();
        VerifyButton(*form)->click();
        QCOMPARE(errors, QStringList());
        QVERIFY(!Column(Model(), 4).contains(QStringLiteral("6")));
    }

    // Every control a screen reader reaches has a name.
    void accessibleNames()
    {
        form->OpenPlan();
        for (const char* name : {"AwardFilter", "PlanTable", "OpenPlanButton", "CloseButton"})
            QVERIFY2(!In<QWidget>(name)->accessibleName().isEmpty(), name);
        QVERIFY(!In<QLabel>("PlanSummary")->accessibleName().isEmpty());
    }

    // A Write of another run holds the logbook: the window says so at once and offers nothing
    // to open.
    void writeElsewhereNotWaitedFor()
    {
        FileLock writer(logbook);
        QVERIFY(writer.TryLock(FileLock::Mode::Exclusive));
        form->OpenPlan();
        QVERIFY2(In<QLabel>("PlanSummary")
                     ->text()
                     .contains(QStringLiteral("is being written by another run")),
                 qPrintable(In<QLabel>("PlanSummary")->text()));
        QCOMPARE(Model()->rowCount(), 0);
        QVERIFY(!In<QPushButton>("OpenPlanButton")->isEnabled());
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestPlanWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_planwindow.moc"
