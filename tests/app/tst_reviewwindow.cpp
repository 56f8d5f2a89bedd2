// The review window through its controls: opened from the log pane's line naming the report and
// from the menu of Verify and Write, marking a QSO and removing the link, with the mouse and
// with the keyboard only.

#include "../reconcile/ReconcileTestSupport.h"
#include "WindowParts.h"

#include "adif/PreviousCreditFile.h"
#include "app/ReviewWindow.h"
#include "app/TMainForm.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <memory>

class TestReviewWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TMainForm> form;
    QStringList errors;
    QString creditFile, logbook, linksFile;

    // Line 2: SP9XYZ not in log (mode USB, the log has SSB as QSO 16); 3: W1AW with several,
    // none in the window; 4: matched.
    const QByteArrayList credits = {
        Credit("SP9XYZ", "20200202", "020200", "80m", "USB", false, "269"),
        Credit("W1AW", "20230115", "120000", "20m", "SSB"),
        Credit("DL1ABC", "20210704", "060700", "40m", "CW", false, "230"),
    };

    void WriteCredits(const QByteArrayList& lines)
    {
        QFile file(creditFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<EOH>\r\n" + lines.join("\r\n") + "\r\n");
    }

    void Click(QPushButton* button)
    {
        form->ApplyEnablingRules();
        QVERIFY(button->isEnabled());
        button->click();
        QCOMPARE(errors, QStringList());
    }

    ReviewWindow* Review() const { return form->findChild<ReviewWindow*>("ReviewWindow"); }
    template <class T> T* In(const char* name) const { return Part<T>(*Review(), name); }
    QAbstractItemModel* CreditModel() const { return In<QTableView>("CreditTable")->model(); }
    QAbstractItemModel* CandidateModel() const { return In<QTableView>("CandidateTable")->model(); }

    static QStringList Column(const QAbstractItemModel* model, int column)
    {
        QStringList cells;
        for (int r = 0; r < model->rowCount(); ++r)
            cells << model->index(r, column).data().toString();
        return cells;
    }

    QByteArray LinksFileBytes() const
    {
        QFile file(linksFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
    }

    // Opens the menu of a button with the context-menu key, as the keyboard does.
    QMenu* OpenMenu(QPushButton* button)
    {
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5),
                              button->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(button, &key);
        auto* menu = form->findChild<QMenu*>("ReconcileMenu");
        return menu && QTest::qWaitFor([menu] { return menu->isVisible(); }) ? menu : nullptr;
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        logbook = CopyOfSmallLogbook(*dir);
        QVERIFY(!logbook.isEmpty());
        // The fixture's one QSO marked as credited (22) only confirmed here: the marked QSOs'
        // rows have a test of their own.
        SetCells(logbook, {{22, QStringLiteral("QSL_Rcvd"), QStringLiteral("Y")},
                           {22, QStringLiteral("APP_DXKeeper_LotW_QSL_RCVD"), QStringLiteral("Y")}});
        creditFile = dir->filePath(QStringLiteral("credits.adi"));
        linksFile = dir->filePath(QStringLiteral("credits-links.csv"));
        WriteCredits(credits);
        errors.clear();
        form = std::make_unique<TMainForm>(dir->filePath(QStringLiteral("dxcc-credits")),
                                           [this](const QString& message) { errors << message; });
        UserEdit(*form)->setText(QStringLiteral("K1ABC"));
        CreditFileEdit(*form)->setText(creditFile);
        LogbookEdit(*form)->setText(logbook);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    void cleanup() { form.reset(); }

    // A click on the last log line of Verify opens the review of its report.
    void openFromLogLine()
    {
        Click(VerifyButton(*form));
        QPlainTextEdit* pane = LogView(*form);
        const QTextBlock last = pane->document()->lastBlock();
        QVERIFY2(last.text().startsWith(QStringLiteral("Details of 2 credits that need a look: ")),
                 qPrintable(last.text()));
        QTextCursor at(last);
        at.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
        const QPoint point = pane->cursorRect(at).center();
        QCOMPARE(pane->anchorAt(point), QStringLiteral("review"));
        // The lines before it are no link.
        const QPoint above = pane->cursorRect(QTextCursor(last.previous().previous())).center();
        QCOMPARE(pane->anchorAt(above), QString());
        QVERIFY(!Review());
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, point);
        QVERIFY(Review());
        QVERIFY(Review()->isVisible());
        QVERIFY(!Review()->isModal());
        QCOMPARE(Column(CreditModel(), 0), QStringList({"2", "3"}));
        QCOMPARE(Column(CreditModel(), 2), QStringList({"SP9XYZ", "W1AW"}));
        // The first credit is selected, its nearest QSOs below.
        QCOMPARE(Column(CandidateModel(), 0), QStringList{"16"});
        QVERIFY(In<QLabel>("ReviewSummary")
                    ->text()
                    .startsWith(QStringLiteral("2 credits need a look")));
        // A line logged after the link is no link.
        form->Log("Aborting operation...");
        const QPoint after = pane->cursorRect(QTextCursor(pane->document()->lastBlock())).center();
        QCOMPARE(pane->anchorAt(after), QString());
        QCOMPARE(form->LogLines().last(), QStringLiteral("Aborting operation..."));
    }

    void openFromMenu_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Verify") << "BitBtn2";
        QTest::newRow("Write") << "BitBtn3";
    }

    // The menu of Verify and of Write; without a report the review says every credit matched.
    void openFromMenu()
    {
        QFETCH(QString, button);
        WriteCredits({credits.at(2)});
        Click(VerifyButton(*form));
        QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("credits-mismatches.csv"))));
        QMenu* menu = OpenMenu(Part<QPushButton>(*form, qPrintable(button)));
        QVERIFY(menu);
        auto* action = form->findChild<QAction*>("ReviewCredits");
        QCOMPARE(menu->actions(),
                 (QList<QAction*>{action, form->findChild<QAction*>("PlanSubmissions"),
                                  form->findChild<QAction*>("DxccProgress")}));
        QCOMPARE(action->text(), QStringLiteral("Review the credits that need a look..."));
        action->trigger();
        menu->hide();
        QVERIFY(Review() && Review()->isVisible());
        QCOMPARE(In<QLabel>("ReviewSummary")->text(),
                 QStringLiteral("Every credit matched: there is no report of credits that need a "
                                "look beside the credit file."));
        QCOMPARE(CreditModel()->rowCount(), 0);
        QVERIFY(!In<QPushButton>("MarkButton")->isEnabled());
        QVERIFY(!In<QPushButton>("OpenReportButton")->isEnabled());

        // A Verify with findings while the review is open shows its report.
        WriteCredits(credits);
        Click(VerifyButton(*form));
        QCOMPARE(CreditModel()->rowCount(), 2);
    }

    // A QSO marked as credited that no credit matches: the filter "Marked but not credited"
    // shows it alone, Unmark asks the next Write to take its mark back, and again keeps it.
    void markedButNotCredited()
    {
        SetCells(logbook, {{16, QStringLiteral("APP_DXKeeper_LotW_QSL_RCVD"), QStringLiteral("V")}});
        Click(VerifyButton(*form));
        QVERIFY(form->LogLines().contains(QStringLiteral(
            "1 QSO is marked as credited in the logbook, but no credit of the file matches it.")));
        form->OpenReview();
        auto* marked = In<QCheckBox>("MarkedFilter");
        auto* unmark = In<QPushButton>("UnmarkButton");
        QCOMPARE(CreditModel()->rowCount(), 3);
        QVERIFY(In<QLabel>("ReviewSummary")
                    ->text()
                    .startsWith(QStringLiteral("2 credits and 1 marked QSO need a look")));
        marked->setChecked(true);
        QCOMPARE(Column(CreditModel(), 2), QStringList{"SP9XYZ"});
        QCOMPARE(Column(CreditModel(), 1), QStringList{"marked V, no credit"});
        QVERIFY(unmark->isEnabled());
        QVERIFY(!In<QPushButton>("MarkButton")->isEnabled());
        unmark->click();
        QCOMPARE(In<QLabel>("ReviewStatus")->text(),
                 QStringLiteral("The next Write sets QSO 16 from V back to Y: confirmed, not "
                                "credited."));
        QCOMPARE(Column(CreditModel(), 9), QStringList{"16, unmarked at the next Write"});
        QVERIFY(QFile::exists(dir->filePath(QStringLiteral("credits-unmarks.csv"))));
        QCOMPARE(unmark->text(), QStringLiteral("&Keep the mark"));
        unmark->click();
        QCOMPARE(Column(CreditModel(), 9), QStringList{"16"});
        QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("credits-unmarks.csv"))));
        marked->setChecked(false);
        QCOMPARE(CreditModel()->rowCount(), 3);
        In<QTableView>("CreditTable")->selectRow(1);
        QVERIFY(!unmark->isEnabled()); // a credit's row
    }

    // Mark, the table showing the link, a QSO of another call refused, remove, the filter and
    // the spreadsheet.
    void markAndRemove()
    {
        Click(VerifyButton(*form));
        form->OpenReview();
        QList<QUrl> opened;
        Review()->OpenUrl = [&](const QUrl& url) {
            opened << url;
            return true;
        };
        auto* mark = In<QPushButton>("MarkButton");
        auto* remove = In<QPushButton>("UnlinkButton");
        QVERIFY(mark->isEnabled());
        QVERIFY(!remove->isEnabled());
        mark->click();
        QCOMPARE(Column(CreditModel(), 8), QStringList({"16", ""}));
        QCOMPARE(In<QLabel>("ReviewStatus")->text(),
                 QStringLiteral("The credit on line 2 is linked to QSO 16; Write marks that QSO."));
        QVERIFY(LinksFileBytes().startsWith("record line,QSO number,linked (UTC)\r\n" +
                                            credits.at(0) + ",16,"));
        QCOMPARE(CandidateModel()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(!mark->isEnabled()); // already linked to it
        QVERIFY(remove->isEnabled());

        // The filter by finding: W1AW's credit alone, with its nine nearest QSOs.
        auto* filter = In<QComboBox>("FindingFilter");
        QCOMPARE(filter->count(), 3);
        filter->setCurrentIndex(filter->findText(QStringLiteral("ERR: Wrong date")));
        QCOMPARE(Column(CreditModel(), 0), QStringList{"3"});
        QCOMPARE(CandidateModel()->rowCount(), 9);
        filter->setCurrentIndex(0);
        QCOMPARE(CreditModel()->rowCount(), 2);

        // Verify takes the link; the open review shows the new report.
        Click(VerifyButton(*form));
        QVERIFY(form->LogLines().contains("lnk: QSO 16 chosen by hand: " +
                                          QString::fromLatin1(credits.at(0))));
        QCOMPARE(Column(CreditModel(), 1),
                 QStringList({"lnk: QSO 16 chosen by hand", "ERR: Wrong date"}));
        QCOMPARE(Column(CreditModel(), 8), QStringList({"16", ""}));

        In<QTableView>("CreditTable")->selectRow(0);
        remove->click();
        QCOMPARE(Column(CreditModel(), 8), QStringList({"", ""}));
        QCOMPARE(LinksFileBytes(), QByteArray("record line,QSO number,linked (UTC)\r\n"));
        QVERIFY(!remove->isEnabled());

        In<QPushButton>("OpenReportButton")->click();
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(dir->filePath("credits-mismatches.csv"))});
        Review()->OpenUrl = [](const QUrl&) { return false; };
        In<QPushButton>("OpenReportButton")->click();
        QVERIFY(In<QLabel>("ReviewStatus")
                    ->text()
                    .startsWith(QStringLiteral("No program could open ")));
    }

    // A nearest QSO of another call cannot be marked.
    void otherCallNotMarked()
    {
        // K1ZZZ 20m USB: nearest is W1AW's QSO 1 (same entity, band and mode group).
        WriteCredits({Credit("K1ZZZ", "20230115", "000500", "20m", "USB")});
        Click(VerifyButton(*form));
        form->OpenReview();
        QCOMPARE(Column(CandidateModel(), 1).value(0), QStringLiteral("W1AW"));
        QVERIFY(!In<QPushButton>("MarkButton")->isEnabled());
        QTest::keyClick(In<QTableView>("CandidateTable"), Qt::Key_Return);
        QCOMPARE(In<QLabel>("ReviewStatus")->text(),
                 QStringLiteral(
                     "QSO 1 is with W1AW, not with K1ZZZ of the credit: it cannot be marked."));
        QCOMPARE(LinksFileBytes(), QByteArray("(no file)"));
    }

    // "New since the last download" shows the credits that the file the last download replaced
    // did not hold; before a download replaced one, it cannot be chosen.
    void newSinceLastDownload()
    {
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir->filePath(QStringLiteral("cache"))));
        Click(VerifyButton(*form));
        form->OpenReview();
        auto* newOnly = In<QCheckBox>("NewFilter");
        QCOMPARE(newOnly->text(), QStringLiteral("New since the last download"));
        QCOMPARE(newOnly->accessibleName(), QStringLiteral("New since the last download"));
        QVERIFY(!newOnly->isEnabled());
        QCOMPARE(Column(CreditModel(), 0), QStringList({"2", "3"}));

        PreviousCreditFile::Keep(creditFile, {"<EOH>", credits.at(0), credits.at(2)});
        form->OpenReview();
        QVERIFY(newOnly->isEnabled());
        newOnly->setChecked(true);
        QCOMPARE(Column(CreditModel(), 0), QStringList{"3"});
        QCOMPARE(Column(CandidateModel(), 1).value(0), QStringLiteral("W1AW")); // its QSOs shown
        Click(VerifyButton(*form)); // the new report keeps the filter
        QCOMPARE(Column(CreditModel(), 0), QStringList{"3"});
        newOnly->setChecked(false);
        QCOMPARE(Column(CreditModel(), 0), QStringList({"2", "3"}));
    }

    // The keyboard alone: the menu key on Verify, the credit table, Tab to the nearest QSOs,
    // Enter marks, Tab on to "Remove the link", Space removes it; Escape closes.
    void keyboardOnly()
    {
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        Click(VerifyButton(*form));
        VerifyButton(*form)->setFocus();
        QMenu* menu = OpenMenu(VerifyButton(*form));
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QVERIFY(Review() && Review()->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(Review()));
        auto* credits = In<QTableView>("CreditTable");
        auto* candidates = In<QTableView>("CandidateTable");
        QTRY_COMPARE(QApplication::focusWidget(), credits);
        QTest::keyClick(credits, Qt::Key_Down); // W1AW
        QCOMPARE(credits->currentIndex().row(), 1);
        QCOMPARE(CandidateModel()->rowCount(), 9);
        QTest::keyClick(credits, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), candidates);
        QTest::keyClick(candidates, Qt::Key_Down); // the second nearest: QSO 8
        QTest::keyClick(candidates, Qt::Key_Return);
        QCOMPARE(Column(CreditModel(), 8), QStringList({"", "8"}));
        QTest::keyClick(candidates, Qt::Key_Tab);
        // "Mark this QSO" is disabled now: the focus goes on to "Remove the link".
        QCOMPARE(QApplication::focusWidget(), In<QPushButton>("UnlinkButton"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(Column(CreditModel(), 8), QStringList({"", ""}));
        QCOMPARE(LinksFileBytes(), QByteArray("record line,QSO number,linked (UTC)\r\n"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!Review()->isVisible());
    }

    // Each column is as wide as its contents when a report is loaded, and the table opens at
    // its first column however far it was scrolled before.
    void columnsFitAndOpenAtFirstColumn()
    {
        Click(VerifyButton(*form));
        form->OpenReview();
        auto* table = In<QTableView>("CreditTable");
        for (int c = 0; c + 1 < CreditModel()->columnCount(); ++c)
            for (const QString& text : Column(CreditModel(), c))
                QVERIFY2(table->columnWidth(c) > table->fontMetrics().horizontalAdvance(text),
                         qPrintable(text));
        Review()->resize(300, Review()->height());
        QScrollBar* across = table->horizontalScrollBar();
        QTRY_VERIFY(across->maximum() > 0);
        across->setValue(across->maximum());
        Review()->close();
        form->OpenReview();
        QCOMPARE(across->value(), 0);
        QCOMPARE(table->currentIndex().column(), 0);
        QCOMPARE(table->currentIndex().row(), 0);
    }

    // The row saying that a credit has no QSO near it cannot be marked.
    void noneNearCannotBeMarked()
    {
        WriteCredits({Credit("ZZ9ZZZ", "20200101", "000000", "20m", "SSB", false, "999")});
        Click(VerifyButton(*form));
        form->OpenReview();
        auto* candidates = In<QTableView>("CandidateTable");
        QCOMPARE(Column(CandidateModel(), 0).value(0).left(20), QStringLiteral("No QSO with this cal"));
        QCOMPARE(candidates->columnSpan(0, 0), CandidateModel()->columnCount());
        candidates->setFocus();
        candidates->setCurrentIndex(CandidateModel()->index(0, 0));
        QVERIFY(!In<QPushButton>("MarkButton")->isEnabled());
        QTest::keyClick(candidates, Qt::Key_Return);
        QCOMPARE(LinksFileBytes(), QByteArray("(no file)"));
        QCOMPARE(errors, QStringList());
    }

    // Every control a screen reader reaches has a name.
    void accessibleNames()
    {
        form->OpenReview();
        for (const char* name : {"FindingFilter", "CreditTable", "CandidateTable", "MarkButton",
                                 "UnlinkButton", "OpenReportButton", "CloseButton"}) {
            const QWidget* control = In<QWidget>(name);
            QVERIFY2(!control->accessibleName().isEmpty(), name);
        }
        QCOMPARE(In<QPushButton>("MarkButton")->accessibleName(), QStringLiteral("Mark this QSO"));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestReviewWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reviewwindow.moc"
