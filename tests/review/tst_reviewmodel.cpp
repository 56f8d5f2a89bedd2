// The review of the credits that need a look, without a display: the credit table over a
// report the reconciliation wrote, sorted and filtered, the nearest QSOs of a credit, and
// links made through the model.

#include "../reconcile/ReconcileTestSupport.h"
#include "LogbookExport.h"
#include "RecordingReport.h"

#include "adif/PreviousCreditFile.h"
#include "logbook/FileLock.h"
#include "reconcile/CreditReconciliation.h"
#include "reconcile/LinksFile.h"
#include "review/CandidateTableModel.h"
#include "review/CreditFilterModel.h"
#include "review/CreditReview.h"
#include "review/CreditTableModel.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <stdexcept>

class TestReviewModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString creditFile, logbook;

    // Line 2: not in log (mode); 3: several W1AW, none in the window; 4: a card credit with a
    // wrong date; 5: matched.
    const QByteArrayList credits = {
        Credit("SP9XYZ", "20200202", "020200", "80m", "USB", false, "269"),
        Credit("W1AW", "20230115", "120000", "20m", "SSB"),
        Credit("UA3ABC", "20180512", "", "20m", "SSB", true, "54"),
        Credit("DL1ABC", "20210704", "060700", "40m", "CW", false, "230"),
    };

    // checkMarked: with the QSOs marked as credited that no credit matches (QSO 22, V in both
    // columns); the other cases leave them out.
    void Verify(bool checkMarked = false)
    {
        QFile file(creditFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<EOH>\r\n" + credits.join("\r\n") + "\r\n");
        file.close();
        RecordingReport report;
        CreditReconciliation job(report);
        job.SetCheckMarkedQsos(checkMarked);
        QCOMPARE(RunReconciliation(job, creditFile, logbook, true), QString());
    }

    static QStringList Row(const QAbstractItemModel& model, int row)
    {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.index(row, c).data().toString();
        return cells;
    }

    static QStringList Column(const QAbstractItemModel& model, int column)
    {
        QStringList cells;
        for (int r = 0; r < model.rowCount(); ++r)
            cells << model.index(r, column).data().toString();
        return cells;
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        logbook = CopyOfSmallLogbook(*dir);
        QVERIFY(!logbook.isEmpty());
        creditFile = dir->filePath(QStringLiteral("credits.adi"));
        Verify();
    }

    void rows()
    {
        CreditTableModel model;
        model.SetReview(
            std::make_unique<CreditReview>(creditFile, logbook, QStringLiteral("K1ABC")));
        QVERIFY(model.Review()->HasReport());
        QCOMPARE(model.Review()->Note(), QString());
        QCOMPARE(model.columnCount(), 10);
        QStringList headers;
        for (int c = 0; c < model.columnCount(); ++c)
            headers << model.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, QStringList({"Line", "Finding", "Call", "Date and time", "Band", "Mode",
                                       "DXCC", "LoTW or card", "Linked QSO", "Marked QSO"}));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(Row(model, 0),
                 QStringList({"2", "ERR: Not in log", "SP9XYZ", "2020-02-02 02:02:00", "80m", "USB",
                              "269", "LoTW", "", ""}));
        QCOMPARE(Row(model, 1), QStringList({"3", "ERR: Wrong date", "W1AW", "2023-01-15 12:00:00",
                                             "20m", "SSB", "291", "LoTW", "", ""}));
        QCOMPARE(Row(model, 2), QStringList({"4", "wrn: Wrong date", "UA3ABC", "2018-05-12", "20m",
                                             "SSB", "54", "card", "", ""}));
        QCOMPARE(model.Credit(0).Record, credits.at(0));
        // A cell cut off at its column's edge shows in full as a tool tip.
        for (int c = 0; c < model.columnCount(); ++c)
            QCOMPARE(model.index(1, c).data(Qt::ToolTipRole).toString(), Row(model, 1).at(c));
        QCOMPARE(model.index(0, CreditTableModel::LinkedQso).data(Qt::AccessibleTextRole),
                 QVariant(QStringLiteral("not linked")));
    }

    // The filter "New since the last download": the credits whose record was not in the file
    // that the last download replaced, known only once a download replaced one.
    void newSinceLastDownload_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("newOnly");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("all") << "" << false << QStringList{"2", "3", "4"};
        QTest::newRow("new only") << "" << true << QStringList{"3"};
        QTest::newRow("new, of a finding") << "ERR: Wrong date" << true << QStringList{"3"};
        QTest::newRow("new, of another finding") << "ERR: Not in log" << true << QStringList();
    }

    void newSinceLastDownload()
    {
        QFETCH(QString, kind);
        QFETCH(bool, newOnly);
        QFETCH(QStringList, lines);
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir->filePath(QStringLiteral("cache"))));
        {
            CreditReview before(creditFile, logbook, QString());
            QVERIFY(!before.HasPreviousDownload());
            for (const ReviewCredit& credit : before.Credits())
                QVERIFY(!credit.NewSinceLastDownload);
        }
        // The download before the last one had SP9XYZ and UA3ABC, not W1AW.
        PreviousCreditFile::Keep(creditFile, {"<EOH>", credits.at(0), credits.at(2)});
        CreditTableModel model;
        model.SetReview(std::make_unique<CreditReview>(creditFile, logbook, QString()));
        QVERIFY(model.Review()->HasPreviousDownload());
        CreditFilterModel view(model);
        view.sort(CreditTableModel::Line, Qt::AscendingOrder);
        view.SetFindingKind(kind);
        view.SetNewOnly(newOnly);
        QCOMPARE(Column(view, CreditTableModel::Line), lines);
        view.SetNewOnly(false);
        view.SetFindingKind(QString());
        QCOMPARE(view.rowCount(), 3);
    }

    void sortingAndFilter_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("call") << int(CreditTableModel::Call) << int(Qt::AscendingOrder) << ""
                              << QStringList{"2", "4", "3"};
        QTest::newRow("line, descending") << int(CreditTableModel::Line) << int(Qt::DescendingOrder)
                                          << "" << QStringList{"4", "3", "2"};
        // As numbers: 54 before 269 before 291.
        QTest::newRow("DXCC") << int(CreditTableModel::Dxcc) << int(Qt::AscendingOrder) << ""
                              << QStringList{"4", "2", "3"};
        QTest::newRow("date and time") << int(CreditTableModel::DateTime) << int(Qt::AscendingOrder)
                                       << "" << QStringList{"4", "2", "3"};
        QTest::newRow("only wrong dates in error")
            << int(CreditTableModel::Line) << int(Qt::AscendingOrder) << "ERR: Wrong date"
            << QStringList{"3"};
        QTest::newRow("warnings") << int(CreditTableModel::Line) << int(Qt::AscendingOrder)
                                  << "wrn: Wrong date" << QStringList{"4"};
    }

    void sortingAndFilter()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QString, kind);
        QFETCH(QStringList, lines);
        CreditTableModel model;
        model.SetReview(std::make_unique<CreditReview>(creditFile, logbook, QString()));
        CreditFilterModel view(model);
        QCOMPARE(view.FindingKinds(),
                 QStringList({"ERR: Not in log", "ERR: Wrong date", "wrn: Wrong date"}));
        view.SetFindingKind(kind);
        view.sort(column, Qt::SortOrder(order));
        QCOMPARE(Column(view, CreditTableModel::Line), lines);
        view.SetFindingKind(QString());
        QCOMPARE(view.rowCount(), 3);
    }

    void findingKinds()
    {
        QCOMPARE(CreditFilterModel::FindingKind("ERR: 12 QSO in log"),
                 QString("ERR: n QSO in log"));
        QCOMPARE(CreditFilterModel::FindingKind("lnk: QSO 1503 chosen by hand"),
                 QString("lnk: QSO n chosen by hand"));
        QCOMPARE(CreditFilterModel::FindingKind("ERR: Not in log"), QString("ERR: Not in log"));
    }

    // Up to ten nearest QSOs, found again in the logbook; the report has the first three.
    void candidates()
    {
        CreditReview review(creditFile, logbook, QStringLiteral("K1ABC"));
        const ReviewCredit& w1aw = review.Credits().at(1);
        // QSOs 1 to 9 are all W1AW: 1 has the entity too and is 12 h off, as is 8; then those
        // of the same band and mode nearest in time to 12:00; then 6 (CW) and 7 (40m).
        QStringList numbers;
        for (const ReviewCandidate& qso : w1aw.Candidates)
            numbers << QString::number(qso.Number);
        QCOMPARE(numbers, QStringList({"1", "8", "2", "9", "5", "3", "4", "6", "7"}));
        QFile file(dir->filePath(QStringLiteral("credits-mismatches.csv")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QStringList> report =
            LogbookExport::ParseCsv(QString::fromUtf8(file.readAll()));
        QCOMPARE(report.at(2).mid(10, 3 * 7).size(), 21);

        CandidateTableModel model;
        model.SetCredit(&w1aw);
        QCOMPARE(model.rowCount(), 9);
        QStringList headers;
        for (int c = 0; c < model.columnCount(); ++c)
            headers << model.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, QStringList({"QSO number", "Call", "Begin", "Band", "Mode", "DXCC",
                                       "Differences"}));
        // The first three as the report has them.
        for (int r = 0; r < 3; ++r)
            QCOMPARE(Row(model, r), report.at(2).mid(10 + 7 * r, 7));
        QCOMPARE(Row(model, 0), QStringList({"1", "W1AW", "2023-01-15 00:00:00", "20m", "SSB",
                                             "291", "begins 12 h earlier"}));
        QVERIFY2(
            Row(model, 7).last().startsWith("mode SSB in the credit, CW in the log (mode group"),
            qPrintable(Row(model, 7).last()));
        QCOMPARE(model.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(model.index(7, CandidateTableModel::Differences).data(Qt::ToolTipRole).toString(),
                 Row(model, 7).last());
        QVERIFY(model.IsCandidate(8) && !model.IsCandidate(9));
        model.SetCredit(nullptr);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.ShowsNoneNear());
    }

    // A credit without any QSO near it: one row says why, and it is no QSO.
    void noneNear()
    {
        QFile file(creditFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<EOH>\r\n" + Credit("ZZ9ZZZ", "20200101", "000000", "20m", "SSB", false, "999") +
                   "\r\n");
        file.close();
        RecordingReport report;
        CreditReconciliation job(report);
        QCOMPARE(RunReconciliation(job, creditFile, logbook, true), QString());
        CreditReview review(creditFile, logbook, QString());
        QCOMPARE(review.Credits().size(), std::size_t(1));
        QVERIFY(review.Credits().front().Candidates.empty());
        CandidateTableModel model;
        model.SetCredit(&review.Credits().front());
        QVERIFY(model.ShowsNoneNear());
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(!model.IsCandidate(0));
        const QString why = QStringLiteral(
            "No QSO with this call, nor of this DXCC entity, band and mode group within a day");
        QCOMPARE(Row(model, 0), QStringList({why, "", "", "", "", "", ""}));
        QCOMPARE(model.index(0, 0).data(Qt::AccessibleTextRole).toString(), why);
        QVERIFY(!model.index(0, 0).data(Qt::CheckStateRole).isValid());
    }

    // Links made through the model are in the links file at once and show in the table; a QSO
    // of another call cannot be linked.
    void linkAndUnlink()
    {
        CreditTableModel model;
        auto review = std::make_unique<CreditReview>(creditFile, logbook, QString());
        review->Now = [] { return QDateTime(QDate(2026, 12, 1), QTime(8, 30), Qt::UTC); };
        model.SetReview(std::move(review));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const QString linksFile = dir->filePath(QStringLiteral("credits-links.csv"));

        const ReviewCredit& sp9xyz = model.Credit(0);
        QVERIFY(sp9xyz.Candidates.front().SameCall);
        QCOMPARE(sp9xyz.Candidates.front().Number, 16);
        model.Link(0, 16);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.index(0, CreditTableModel::LinkedQso).data().toString(), QString("16"));
        QFile file(linksFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), "record line,QSO number,linked (UTC)\r\n" + credits.at(0) +
                                     ",16,2026-12-01T08:30:00Z\r\n");
        file.close();

        CandidateTableModel candidates;
        candidates.SetCredit(&model.Credit(0));
        QCOMPARE(candidates.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(candidates.index(0, 0).data(Qt::AccessibleTextRole).toString(),
                 QString("QSO 16, linked to this credit"));

        // A new review of the same files shows the link.
        CreditReview again(creditFile, logbook, QString());
        QCOMPARE(again.Credits().at(0).LinkedQso, 16);

        bool refused = false;
        try {
            model.Link(1, 16); // SP9XYZ's QSO for the W1AW credit
        } catch (const std::exception& e) {
            refused = true;
            QCOMPARE(QString::fromUtf8(e.what()),
                     QString("QSO 16 is with SP9XYZ, not with W1AW of the credit."));
        }
        QVERIFY(refused);
        QCOMPARE(model.Credit(1).LinkedQso, 0);

        model.Unlink(0);
        QCOMPARE(model.index(0, CreditTableModel::LinkedQso).data().toString(), QString());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("record line,QSO number,linked (UTC)\r\n"));
    }

    // A linked QSO that is not among the nearest is shown all the same, once: here a link to
    // a QSO of another call, which Verify would warn about.
    void linkedQsoAlwaysShown()
    {
        LinksFile links(LinksFile::PathFor(creditFile));
        links.Set(credits.at(2), 21, QDateTime::currentDateTimeUtc()); // N0CALL
        links.Set(credits.at(1), 4, QDateTime::currentDateTimeUtc());  // among W1AW's nine
        links.Save();
        CreditReview review(creditFile, logbook, QString());
        const ReviewCredit& ua3abc = review.Credits().at(2);
        QCOMPARE(ua3abc.LinkedQso, 21);
        QCOMPARE(ua3abc.Candidates.size(), std::size_t(2));
        QCOMPARE(ua3abc.Candidates.at(0).Number, 18);
        QCOMPARE(ua3abc.Candidates.at(1).Number, 21);
        QVERIFY(!ua3abc.Candidates.at(1).SameCall);
        QCOMPARE(review.Credits().at(1).Candidates.size(), std::size_t(9));
    }

    void withoutReportOrLogbook()
    {
        QVERIFY(QFile::remove(dir->filePath(QStringLiteral("credits-mismatches.csv"))));
        QVERIFY(!CreditReview(creditFile, logbook, QString()).HasReport());
        Verify();

        // The logbook cannot be read: the report's three, and no marking.
        CreditReview report(creditFile, dir->filePath(QStringLiteral("none.mdb")), QString());
        QVERIFY(report.Note().startsWith(QStringLiteral("The logbook could not be read (")));
        QCOMPARE(report.Credits().size(), std::size_t(3));
        QCOMPARE(report.Credits().at(1).Candidates.size(), std::size_t(3));
        QCOMPARE(report.Credits().at(1).Candidates.at(2).Number, 2);
        QVERIFY_THROWS_EXCEPTION(std::exception, report.Link(0, 16));
        QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("credits-links.csv"))));

        // A Write of another run holds the logbook: the review does not wait for it.
        {
            FileLock writer(logbook);
            QVERIFY(writer.TryLock(FileLock::Mode::Exclusive));
            CreditReview busy(creditFile, logbook, QString());
            QVERIFY2(busy.Note().contains(QStringLiteral("is being written by another run")),
                     qPrintable(busy.Note()));
            QCOMPARE(busy.Credits().at(1).Candidates.size(), std::size_t(3));
            QVERIFY_THROWS_EXCEPTION(std::exception, busy.Link(0, 16));
        }

        // A credit file rewritten since the report: its lines no longer fit.
        QFile file(creditFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<EOH>\r\n" + credits.at(3) + "\r\n" + credits.at(0) + "\r\n");
        file.close();
        CreditReview stale(creditFile, logbook, QString());
        QCOMPARE(stale.Note(),
                 QString("The report does not fit the credit file any more: run Verify again."));
        QVERIFY(stale.Credits().empty());
    }
};

QTEST_GUILESS_MAIN(TestReviewModel)
#include "tst_reviewmodel.moc"
