// The DXCC progress window through its controls: opened from the menu of Verify with the
// keyboard, non-modal, the matrix with the entities kept in view, the filters and the search,
// a cell's credits and QSOs on Enter, Review and Plan a button away, accessible names, and a
// Write of another run that the window does not wait for.

#include "../progress/ProgressFixture.h"
#include "WindowParts.h"

#include "app/PlanWindow.h"
#include "app/ProgressWindow.h"
#include "app/ReviewWindow.h"
#include "app/TMainForm.h"
#include "logbook/FileLock.h"
#include "progress/ProgressTableModel.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

#include <memory>

class TestProgressWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TMainForm> form;
    QStringList errors;
    QString creditFile, logbook;

    ProgressWindow* Progress() const
    {
        return form->findChild<ProgressWindow*>("ProgressWindow");
    }
    template <class T> T* In(const char* name) const { return Part<T>(*Progress(), name); }
    QTableView* Matrix() const { return In<QTableView>("ProgressMatrix"); }

    // The entities the matrix shows, in its order.
    QStringList Titles() const
    {
        QStringList titles;
        const QAbstractItemModel* model = Matrix()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data(ProgressTableModel::EntityRole).toLongLong() != 0)
                titles << model->headerData(r, Qt::Vertical).toString();
        return titles;
    }


private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        logbook = ProgressFixture::MakeLogbook(*dir);
        creditFile = ProgressFixture::MakeCredits(*dir);
        errors.clear();
        form = std::make_unique<TMainForm>(dir->filePath(QStringLiteral("dxcc-credits")),
                                           [this](const QString& message) { errors << message; });
        CreditFileEdit(*form)->setText(creditFile);
        LogbookEdit(*form)->setText(logbook);
        form->ApplyEnablingRules();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    void cleanup() { form.reset(); }

    // With the keyboard only: the menu key on Verify, the entry, the matrix, a cell's QSOs,
    // the search and the filters, Review and Plan, Escape.
    void keyboardOnly()
    {
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        VerifyButton(*form)->setFocus();
        QMenu* menu = OpenReconcileMenu(*form, VerifyButton(*form));
        QVERIFY(menu);
        auto* action = form->findChild<QAction*>("DxccProgress");
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("DXCC progress..."));
        const int place = int(menu->actions().indexOf(action));
        for (int i = 0; i <= place; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QVERIFY(Progress() && Progress()->isVisible());
        QVERIFY(!Progress()->isModal());
        QVERIFY(QTest::qWaitForWindowActive(Progress()));
        QCOMPARE(errors, QStringList());
        const QString summary = In<QLabel>("ProgressSummary")->text();
        QVERIFY2(summary.startsWith(QStringLiteral(
                     "10 current and 1 deleted entities. Challenge (160 to 6 m): 3 credited; the "
                     "confirmed QSOs not credited would add 5.")),
                 qPrintable(summary));
        QVERIFY(summary.contains(QStringLiteral("wrn: 8 QSOs of the logbook have no DXCC")));

        QTableView* matrix = Matrix();
        QTRY_COMPARE(QApplication::focusWidget(), matrix);
        QCOMPARE(Titles().size(), 11);
        QCOMPARE(matrix->model()->rowCount(), 11 + ProgressTableModel::TotalsRows);
        QCOMPARE(matrix->currentIndex(), matrix->model()->index(0, 0));

        // To 291 (the ninth row), Enter: its Mixed cell's credit and QSOs, best first.
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(matrix, Qt::Key_Down);
        QCOMPARE(matrix->model()->headerData(matrix->currentIndex().row(), Qt::Vertical),
                 QVariant(QStringLiteral("291 UNITED STATES OF AMERICA")));
        QTest::keyClick(matrix, Qt::Key_Return);
        auto* entries = In<QTableView>("ProgressEntries");
        QCOMPARE(In<QLabel>("ProgressEntriesLabel")->text(),
                 QStringLiteral("291 UNITED STATES OF AMERICA, Mixed: 1 credit, 4 QSOs."));
        QCOMPARE(entries->model()->rowCount(), 5);
        QCOMPARE(entries->model()->index(0, 0).data().toString(),
                 QStringLiteral("Credit, line 2 (QSO 1)"));
        QCOMPARE(QApplication::focusWidget(), entries);

        // Back to the matrix, right to 40 m (Mixed, CW, Phone, Digital, 160, 80, 40), Enter.
        QTest::keyClick(entries, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), matrix);
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(matrix, Qt::Key_Right);
        QTest::keyClick(matrix, Qt::Key_Enter);
        QCOMPARE(In<QLabel>("ProgressEntriesLabel")->text(),
                 QStringLiteral("291 UNITED STATES OF AMERICA, 40 m band: 0 credits, 1 QSO."));
        QCOMPARE(entries->model()->index(0, 1).data().toString(),
                 QStringLiteral("C confirmed, not credited yet"));

        // Alt+S: the search; Alt+G and Alt+N: the filters; Alt+B: the sort.
        QTest::keyClick(entries, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), In<QLineEdit>("ProgressSearch"));
        QTest::keyClicks(In<QLineEdit>("ProgressSearch"), QStringLiteral("germ"));
        QCOMPARE(Titles(), (QStringList{"81 GERMANY (deleted)", "230 FEDERAL REPUBLIC OF GERMANY"}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QCOMPARE(Titles().size(), 11);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY(In<QCheckBox>("ProgressNotInMixed")->isChecked());
        QCOMPARE(Titles(), (QStringList{"1 CANADA", "54 EUROPEAN RUSSIA", "108 BRAZIL",
                                        "170 NEW ZEALAND", "230 FEDERAL REPUBLIC OF GERMANY",
                                        "497 CROATIA"}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY(!In<QCheckBox>("ProgressNotInMixed")->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
        QTRY_VERIFY(In<QCheckBox>("ProgressGapsOnly")->isChecked());
        QCOMPARE(Titles().size(), 8);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
        QTRY_VERIFY(!In<QCheckBox>("ProgressGapsOnly")->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);
        auto* sort = In<QComboBox>("ProgressSort");
        QCOMPARE(QApplication::focusWidget(), sort);
        QTest::keyClick(sort, Qt::Key_Down);
        QCOMPARE(Titles().first(), QStringLiteral("108 BRAZIL"));
        QCOMPARE(Titles().last(), QStringLiteral("291 UNITED STATES OF AMERICA"));

        // Tab through to the buttons: Review and Plan open their windows.
        QTest::keyClick(sort, Qt::Key_Tab); // gaps
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // Mixed
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), matrix);
        QTest::keyClick(matrix, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), In<QPushButton>("ProgressReviewButton"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
        QTRY_VERIFY(form->findChild<PlanWindow*>("PlanWindow") &&
                    form->findChild<PlanWindow*>("PlanWindow")->isVisible());
        form->findChild<PlanWindow*>("PlanWindow")->close();
        QApplication::setActiveWindow(Progress());
        QVERIFY(QTest::qWaitForWindowActive(Progress()));
        In<QPushButton>("ProgressReviewButton")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(form->findChild<ReviewWindow*>() &&
                    form->findChild<ReviewWindow*>()->isVisible());
        form->findChild<ReviewWindow*>()->close();
        QCOMPARE(errors, QStringList());
        QApplication::setActiveWindow(Progress());
        QVERIFY(QTest::qWaitForWindowActive(Progress()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!Progress()->isVisible());
    }

    // The entity's title is the row header: it stays in view while the bands scroll.
    void entityKeptInView()
    {
        form->OpenProgress();
        Progress()->resize(420, 400);
        QTableView* matrix = Matrix();
        QTRY_VERIFY(matrix->horizontalScrollBar()->maximum() > 0);
        const QRect header = matrix->verticalHeader()->geometry();
        matrix->horizontalScrollBar()->setValue(matrix->horizontalScrollBar()->maximum());
        QVERIFY(matrix->verticalHeader()->isVisible());
        QCOMPARE(matrix->verticalHeader()->geometry(), header);
        QVERIFY(matrix->columnViewportPosition(ProgressColumns::Mixed) < 0);
        // The header is wide enough for the longest title.
        QVERIFY(header.width() >= matrix->fontMetrics().horizontalAdvance(
                                      QStringLiteral("246 SOVEREIGN MILITARY ORDER OF MALTA")));
    }

    // A Verify while the matrix is open draws it again.
    void drawnAgainAfterVerify()
    {
        form->OpenProgress();
        QVERIFY(!Titles().contains(QStringLiteral("209 BELGIUM")));
        // Verify stops at a line it cannot read: the fixture's last one is left out.
        QByteArrayList lines = ProgressFixture::CreditLines();
        lines.last() = ProgressFixture::Credit("ON4XX", "20200101", "000000", "40M", "CW", "209");
        WriteAll(creditFile, lines.join("\r\n") + "\r\n");
        form->ApplyEnablingRules();
        VerifyButton(*form)->click();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QVERIFY(Titles().contains(QStringLiteral("209 BELGIUM")));
    }

    // Every control a screen reader reaches has a name; cells are said in words.
    void accessibleNames()
    {
        form->OpenProgress();
        for (const char* name :
             {"ProgressSearch", "ProgressSort", "ProgressGapsOnly", "ProgressNotInMixed",
              "ProgressLegend", "ProgressMatrix", "ProgressEntries", "ProgressReviewButton",
              "ProgressPlanButton", "CloseButton"})
            QVERIFY2(!In<QWidget>(name)->accessibleName().isEmpty(), name);
        QVERIFY(!In<QLabel>("ProgressSummary")->accessibleName().isEmpty());
        QVERIFY(In<QLabel>("ProgressLegend")
                    ->accessibleName()
                    .contains(QStringLiteral("L credited by LoTW")));
        QCOMPARE(Matrix()->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("CANADA, Mixed: confirmed, not credited yet"));
    }

    // A Write of another run holds the logbook: the window says so at once.
    void writeElsewhereNotWaitedFor()
    {
        FileLock writer(logbook);
        QVERIFY(writer.TryLock(FileLock::Mode::Exclusive));
        form->OpenProgress();
        QVERIFY2(In<QLabel>("ProgressSummary")
                     ->text()
                     .contains(QStringLiteral("is being written by another run")),
                 qPrintable(In<QLabel>("ProgressSummary")->text()));
        QCOMPARE(Titles(), QStringList());
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestProgressWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_progresswindow.moc"
