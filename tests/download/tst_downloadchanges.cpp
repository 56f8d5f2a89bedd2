#include "DownloadExpectations.h"
#include "DownloadTestJob.h"
#include "SampleServerProcess.h"

#include "adif/AdifFile.h"
#include "adif/PreviousCreditFile.h"
#include "download/CreditChanges.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtTest>

#include <optional>
#include <stdexcept>

// What a download against the sample server tells of the credit file it replaces, between
// "Saving ADIF..." and "Done", and the older file's lines it keeps for the review.
class TestDownloadChanges : public QObject
{
    Q_OBJECT

    static constexpr const char* Password = "s3cret pass&word";

    static QByteArray FullCreditFile()
    {
        QFile file(QStringLiteral(DXCC_TEST_DATA "/download/credits-K1ABC.adi"));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("missing test data credits-K1ABC.adi");
        return file.readAll();
    }

    // The K1ABC credit file without the records of the given calls.
    static QByteArray FullFileWithout(const QByteArrayList& calls)
    {
        QByteArray out;
        for (const QByteArray& line : FullCreditFile().split('\n')) {
            bool dropped = false;
            for (const QByteArray& call : calls)
                dropped |= line.startsWith("<CALL:" + QByteArray::number(call.size()) + '>' + call);
            if (!dropped && !line.isEmpty())
                out += line + '\n';
        }
        return out;
    }

    // The lines between "Saving ADIF..." and "Done".
    static QStringList ChangeLines(const QStringList& lines)
    {
        const qsizetype saving = lines.indexOf("Saving ADIF...");
        const qsizetype done = lines.indexOf("Done");
        if (saving < 0 || done < saving)
            return {"(no Saving ADIF... and Done)"};
        return lines.mid(saving + 1, done - saving - 1);
    }

    static QStringList Lines(const QByteArrayList& texts)
    {
        QStringList lines;
        for (const QByteArray& text : texts)
            lines << QString::fromLatin1(text);
        return lines;
    }

private slots:
    void changes_data()
    {
        QTest::addColumn<QStringList>("serverArguments");
        QTest::addColumn<QByteArray>("older"); // the credit file before; "(none)" for none
        QTest::addColumn<QStringList>("lines");

        const QString none = "No credit is new since the last download.";
        const QByteArrayList credits = K1abcCreditTexts();
        QTest::newRow("first download") << QStringList() << QByteArray("(none)") << QStringList();
        QTest::newRow("nothing new") << QStringList() << FullCreditFile() << QStringList{none};
        QTest::newRow("some new") << QStringList() << FullFileWithout({"W1AW", "ZS1ZZZ"})
                                  << Lines(AllNewTexts({credits[0], credits[6]}));
        QTest::newRow("one that LoTW took back")
            << QStringList()
            << FullCreditFile() +
                   "<CALL:6>OX3WDR<QSO_DATE:8>20010203<TIME_ON:6>040506<BAND:3>20M"
                   "<MODE:2>CW<DXCC:1>1<LOTW_QSL_RCVD:1>V<CREDIT_GRANTED:4>DXCC<EOR>\r\n"
            << QStringList{none, "1 credit of the last download is not in this one:",
                           "    OX3WDR 2001-02-03 20M CW DXCC 1 LoTW"};
        // A page that fails and was not read before leaves its credit out.
        QTest::newRow("a failed page not read before")
            << QStringList{"--fail-500", "qso=205"} << FullCreditFile()
            << QStringList{
                   none, "1 credit of the last download is not in this one:", "    " + credits[1]};
        QTest::newRow("an older file without records")
            << QStringList() << QByteArray("previous credits\r\n") << Lines(AllNewTexts(credits));
    }

    void changes()
    {
        QFETCH(QStringList, serverArguments);
        QFETCH(QByteArray, older);
        QFETCH(QStringList, lines);

        SampleServerProcess server;
        QCOMPARE(server.Start(serverArguments), QString());
        DownloadTestJob run(server.BaseAddress());
        run.Fill("K1ABC", Password);
        const QString creditFile = run.CreditFilePath();
        if (older == "(none)") // what an earlier download kept for a file since removed
            PreviousCreditFile::Keep(creditFile, {"<EOH>", "stale"});
        else
            run.WriteCreditFile(older);
        QVERIFY(run.Download());

        QCOMPARE(run.Errors, QStringList());
        QCOMPARE(ChangeLines(run.LogLines()), lines);
        // The older file's lines are kept in the cache folder, not beside the credit file.
        const std::optional<QByteArrayList> kept = PreviousCreditFile::Read(creditFile);
        if (older == "(none)") {
            QVERIFY(!kept);
        } else {
            QVERIFY(kept);
            QCOMPARE(*kept, AdifTextToLines(older));
            QVERIFY(PreviousCreditFile::PathFor(creditFile)
                        .startsWith(
                            QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + '/'));
        }
        QCOMPARE(QDir(run.FolderPath({})).entryList(QDir::Files),
                 QStringList({"credits.adi", "dxcc-credits.ini"}));
    }

    // More than fifty new credits: the first fifty in the order of the credit file, then how
    // many more there are.
    void moreThanFiftyNew()
    {
        SampleServerProcess server;
        QCOMPARE(server.Start({"--generate", "60"}, SampleServerProcess::DataSet::BuiltInSample),
                 QString());
        DownloadTestJob run(server.BaseAddress());
        run.Fill("K1ABC", Password);
        run.WriteCreditFile("<EOH>\r\n");
        QVERIFY(run.Download());

        const QStringList lines = ChangeLines(run.LogLines());
        const QByteArrayList saved = AdifTextToLines(run.CreditFile());
        QCOMPARE(saved.size(), 61);
        QStringList expected{"60 credits are new since the last download:"};
        for (int i = 1; i <= CreditChanges::MaxListed; ++i)
            expected << QString::fromLatin1("    " + CreditChanges::Describe(saved[i]));
        expected << "    ... and 10 more";
        QCOMPARE(lines, expected);
    }

    // Downloads of several DXCC accounts (and users) into one credit file: each compares only
    // with a file its own account wrote, and the lines kept for the review are its own.
    void accountsApart_data()
    {
        QTest::addColumn<QStringList>("downloads"); // "user account", in order
        QTest::addColumn<QStringList>("lines");     // the last download's, after "Saving ADIF..."
        QTest::addColumn<bool>("kept");             // the review has the last one's older lines

        const QString none = "No credit is new since the last download.";
        const auto replaced = [](const QString& before, const QString& now) {
            return "The credit file held DXCC account " + before +
                   "; it was replaced and not compared with DXCC account " + now + ".";
        };
        QTest::newRow("the first account twice")
            << QStringList{"K1ABC 1", "K1ABC 1"} << QStringList{none} << true;
        QTest::newRow("the second account twice")
            << QStringList{"K1ABC 2", "K1ABC 2"} << QStringList{none} << true;
        QTest::newRow("the second after the first")
            << QStringList{"K1ABC 1", "K1ABC 2"}
            << QStringList{replaced("1 of K1ABC", "2 of K1ABC")} << false;
        QTest::newRow("the first again after the second")
            << QStringList{"K1ABC 1", "K1ABC 1", "K1ABC 2", "K1ABC 1"}
            << QStringList{replaced("2 of K1ABC", "1 of K1ABC")} << false;
        QTest::newRow("another user")
            << QStringList{"K1ABC 1", "K2XYZ 1"}
            << QStringList{replaced("1 of K1ABC", "1 of K2XYZ")} << false;
        QTest::newRow("the user in other letters")
            << QStringList{"K1ABC 1", "k1abc 1"} << QStringList{none} << true;
    }

    void accountsApart()
    {
        QFETCH(QStringList, downloads);
        QFETCH(QStringList, lines);
        QFETCH(bool, kept);

        SampleServerProcess server;
        QCOMPARE(server.Start({}), QString());
        DownloadTestJob run(server.BaseAddress());
        const QString creditFile = run.CreditFilePath();
        QByteArray before;
        int lastAccount = 1;
        for (const QString& download : downloads) {
            const QStringList words = download.split(u' ');
            before = run.CreditFile();
            run.Fill(words.at(0), words.at(0).toUpper() == u"K2XYZ" ? "other~pw" : Password);
            lastAccount = words.at(1).toInt();
            run.Job().SetDxccAccount(lastAccount);
            QVERIFY(run.Download());
            QCOMPARE(run.Errors, QStringList());
        }
        QCOMPARE(ChangeLines(run.LogLines()), lines);
        const std::optional<QByteArrayList> previous = PreviousCreditFile::Read(creditFile);
        QCOMPARE(previous.has_value(), kept);
        if (kept)
            QCOMPARE(*previous, AdifTextToLines(before));
        // Each account's lines lie apart; the first account's where they lay before there
        // were others.
        QCOMPARE(PreviousCreditFile::PathFor(creditFile),
                 PreviousCreditFile::PathFor(creditFile, lastAccount));
        QVERIFY(PreviousCreditFile::PathFor(creditFile, 1) !=
                PreviousCreditFile::PathFor(creditFile, 2));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestDownloadChanges test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_downloadchanges.moc"
