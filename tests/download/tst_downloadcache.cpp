#include "DownloadExpectations.h"
#include "DownloadTestJob.h"
#include "SampleServerProcess.h"

#include "adif/CreditLinkList.h"
#include "adif/PreviousCreditFile.h"
#include "download/DetailPageCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <optional>
#include <stdexcept>

// A download after a download: the detail pages read before come from the cache, the credit
// file stays the one a full download writes, and the cache follows the credit lists.
using PageLines = QMap<QByteArray, QByteArrayList>;

class TestDownloadCache : public QObject
{
    Q_OBJECT

    static constexpr const char* Password = "s3cret pass&word";

    // K1ABC's detail pages in the order of their links, with the call each credits.
    static QByteArrayList DetailTargets()
    {
        return {"/lotwuser/qsodetail?qso=1001", "/lotwuser/qsodetail?qso=205",
                "/lotwuser/qsodetail?qso=33",   "/lotwuser/qsodetail?qso=4100",
                "/lotwuser/qsodetail?qso=60",   "/lotwuser/qsodetail?qso=7",
                "/lotwuser/QSODetail?QSO=88"};
    }
    static QByteArray CallOf(const QByteArray& target)
    {
        static const QByteArrayList calls{"W1AW",   "G4'XYZ", "SP9XYZ", "PY2AAA",
                                          "VK9XZZ", "XE1ZZZ", "ZS1ZZZ"};
        return calls.value(DetailTargets().indexOf(target));
    }

    static QByteArray FullCreditFile()
    {
        QFile file(QStringLiteral(DXCC_TEST_DATA "/download/credits-K1ABC.adi"));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("missing test data credits-K1ABC.adi");
        return file.readAll();
    }

    // The detail pages among the requests, by their targets.
    static QByteArrayList DetailRequests(const QByteArrayList& requests)
    {
        QByteArrayList targets;
        for (const QByteArray& request : requests) {
            const QByteArray target = request.split('\t').value(1);
            if (target.toLower().contains("qsodetail?"))
                targets << target;
        }
        return targets;
    }

    // The pane's lines of a K1ABC download that loads the given detail pages; note is the line
    // after "credits found." (none when empty), pageLines the lines of each page loaded, changes
    // those after "Saving ADIF...".
    static QStringList
    LogOf(const QByteArray& note, const QByteArrayList& loaded, const PageLines& pageLines = {},
          const QByteArrayList& changes = {"No credit is new since the last download."})
    {
        QByteArrayList texts = LoggedInTexts() + ListTexts();
        if (note.isEmpty())
            texts << FoundText(7);
        else
            texts << "\r7 credits found." << note + "\r\r";
        texts << "Downloading QSO data...\r";
        for (const QByteArray& target : loaded)
            texts << pageLines.value(target, {"    " + CallOf(target)});
        texts << "\rSaving ADIF..." << changes << "Done";
        return PaneLines(texts);
    }

    static QByteArray Link(const SampleServerProcess& server, const QByteArray& target)
    {
        return server.BaseAddress().toLatin1() + target;
    }

    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

private slots:
    // What the second of two downloads loads, after the cache was changed between them.
    void secondDownload_data()
    {
        QTest::addColumn<QStringList>("serverArguments");
        QTest::addColumn<QString>("between"); // what happens to the cache file in between
        QTest::addColumn<bool>("everyPage");
        QTest::addColumn<QByteArray>("note");
        QTest::addColumn<QByteArrayList>("loaded"); // detail pages of the second download
        QTest::addColumn<PageLines>("pageLines");

        const QByteArrayList all = DetailTargets();
        QTest::newRow("nothing new")
            << QStringList() << "" << false
            << QByteArray("7 of them were read before; 0 detail pages to load.") << QByteArrayList()
            << PageLines();
        QTest::newRow("three new credits")
            << QStringList() << "forget three" << false
            << QByteArray("4 of them were read before; 3 detail pages to load.")
            << QByteArrayList{all[1], all[4], all[6]} << PageLines();
        const QByteArray failed = "  Error:    Page download failed. URL: %BASE%" + all[1];
        QTest::newRow("a failed page is not kept")
            << QStringList{"--fail-500", "qso=205"} << "" << false
            << QByteArray("6 of them were read before; 1 detail page to load.")
            << QByteArrayList{all[1]}
            << PageLines{{all[1], {failed, "    Reason: HTTP 500 Internal Server Error"}}};
        QTest::newRow("damaged cache")
            << QStringList() << "damage" << false
            << QByteArray("The saved detail pages could not be used (it is damaged); all detail "
                          "pages are loaded again.")
            << all << PageLines();
        QTest::newRow("cache of another account")
            << QStringList() << "other account" << false
            << QByteArray("The saved detail pages could not be used (it belongs to another "
                          "account or server); all detail pages are loaded again.")
            << all << PageLines();
        QTest::newRow("every page again")
            << QStringList() << "" << true << QByteArray() << all << PageLines();
    }

    void secondDownload()
    {
        QFETCH(QStringList, serverArguments);
        QFETCH(QString, between);
        QFETCH(bool, everyPage);
        QFETCH(QByteArray, note);
        QFETCH(QByteArrayList, loaded);
        QFETCH(PageLines, pageLines);

        SampleServerProcess server;
        QCOMPARE(server.Start(serverArguments), QString());
        DownloadTestJob run(server.BaseAddress());
        run.Fill("K1ABC", Password);
        QVERIFY(run.Download());
        const QByteArray firstFile = run.CreditFile();
        const qsizetype firstRequests = server.Requests().size();
        const QString cachePath = run.CachePath("K1ABC");
        QVERIFY(QFile::exists(cachePath));

        if (between == "forget three") {
            CreditLinkList kept;
            for (int i : {0, 2, 3, 5})
                kept.Add(Link(server, DetailTargets()[i]));
            DetailPageCache cache(cachePath, "K1ABC", server.BaseAddress());
            QCOMPARE(cache.Load(), QString());
            cache.KeepOnly(kept);
            cache.Save();
        } else if (between == "damage") {
            QFile file(cachePath);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.seek(file.size() / 2);
            file.write("\xff\xfe");
        } else if (between == "other account") {
            DetailPageCache other(cachePath, "K2XYZ", server.BaseAddress());
            other.Store(Link(server, DetailTargets()[0]), {{"Worked", "N0CALL"}});
            other.Save();
        }

        run.report.ProgressValues.clear();
        QVERIFY(run.Download(everyPage ? CreditDownload::Pages::All
                                       : CreditDownload::Pages::NotReadBefore));
        QCOMPARE(run.Errors, QStringList());
        QStringList expected = LogOf(note, loaded, pageLines);
        expected.replaceInStrings("%BASE%", server.BaseAddress());
        if (!serverArguments.isEmpty()) // the one page the server fails
            expected << "0 credit lists and 1 detail page could not be read; run Download again "
                        "to fetch it.";
        QCOMPARE(run.LogLines(), expected);
        const QByteArrayList requests = server.Requests().mid(firstRequests);
        QCOMPARE(requests.size(), 1 + 17 + loaded.size()); // login, lists, detail pages
        QCOMPARE(DetailRequests(requests), loaded);
        QCOMPARE(run.CreditFile(), firstFile);
        QCOMPARE(run.report.ProgressValues, ProgressThrough(7)); // every credit counts

        // Now every page that did not fail is kept: a third download loads no other.
        const qsizetype secondRequests = server.Requests().size();
        QVERIFY(run.Download());
        QCOMPARE(DetailRequests(server.Requests().mid(secondRequests)),
                 serverArguments.isEmpty() ? QByteArrayList() : QByteArrayList{loaded});
        QCOMPARE(run.CreditFile(), firstFile);
    }

    // A credit that LoTW withdrew leaves the file and the cache, though the cache has its page.
    void withdrawnCredit()
    {
        SampleServerProcess server;
        QCOMPARE(server.Start({}), QString());
        DownloadTestJob run(server.BaseAddress());
        run.Fill("K1ABC", Password);
        QVERIFY(run.Download());
        const QByteArray withdrawn = Link(server, "/lotwuser/qsodetail?qso=999");
        {
            DetailPageCache cache(run.CachePath("K1ABC"), "K1ABC", server.BaseAddress());
            QCOMPARE(cache.Load(), QString());
            QCOMPARE(cache.Count(), 7);
            cache.Store(withdrawn, {{"Worked", "OX3WDR"},
                                    {"Date/Time", "2001-02-03 04:05:06"},
                                    {"Band", "20M"},
                                    {"Mode", "CW"}});
            cache.Save();
        }

        QVERIFY(run.Download());
        QCOMPARE(run.LogLines(), LogOf("7 of them were read before; 0 detail pages to load.", {}));
        QCOMPARE(run.CreditFile(), FullCreditFile());
        DetailPageCache cache(run.CachePath("K1ABC"), "K1ABC", server.BaseAddress());
        QCOMPARE(cache.Load(), QString());
        QCOMPARE(cache.Count(), 7);
        QVERIFY(!cache.Find(withdrawn));
    }

    // An aborted download keeps the pages it read; the next one loads only the others.
    void abortedThenResumed()
    {
        SampleServerProcess server;
        QCOMPARE(server.Start({}), QString());
        DownloadTestJob run(server.BaseAddress());
        run.Fill("K1ABC", Password);
        run.report.OnPending = [&] {
            if (run.Job().Busy() && run.report.Texts.contains("    SP9XYZ"))
                run.Job().RequestAbort();
        };
        QVERIFY(run.Download());
        QCOMPARE(run.CreditFile().count("<EOR>"), 3); // the page being loaded is left

        run.report.OnPending = nullptr;
        QVERIFY(run.Download());
        const QByteArrayList all = DetailTargets();
        QCOMPARE(run.LogLines(), LogOf("3 of them were read before; 4 detail pages to load.",
                                       all.mid(3), {}, AllNewTexts(K1abcCreditTexts().mid(3))));
        QCOMPARE(DetailRequests(server.Requests()), all); // each page once in all
        QCOMPARE(run.CreditFile(), FullCreditFile());
    }

    // A detail page that fails in a run that loads every page again keeps what an earlier run
    // read of it, with its error logged.
    void failedPageFromCache()
    {
        std::optional<SampleServerProcess> server(std::in_place);
        QCOMPARE(server->Start({}), QString());
        const QString address = server->BaseAddress();
        DownloadTestJob run(address);
        run.Fill("K1ABC", Password);
        QVERIFY(run.Download());
        QCOMPARE(run.CreditFile(), FullCreditFile());

        // The same server address again, now cutting W1AW's page short.
        server.emplace();
        QCOMPARE(server->Start({"--port", address.section(u':', -1), "--misbehave", "cut-length",
                                "qso=1001"}),
                 QString());
        QVERIFY(run.Download(CreditDownload::Pages::All));
        const QStringList lines = run.LogLines();
        const qsizetype error = lines.indexOf("  Error:    Page download failed. URL: " + address +
                                              "/lotwuser/qsodetail?qso=1001");
        QVERIFY2(error >= 0, qPrintable(lines.join(u'\n')));
        QVERIFY(lines[error + 1].startsWith("    Reason: the answer was cut off"));
        QCOMPARE(lines[error + 2], QStringLiteral("    W1AW (as read before)"));
        // Its credit is kept, so it is not missing from the file.
        QCOMPARE(lines.mid(lines.indexOf("Saving ADIF...")),
                 QStringList({"Saving ADIF...", "No credit is new since the last download.", "Done",
                              "0 credit lists and 1 detail page could not be read; run Download "
                              "again to fetch it."}));
        QCOMPARE(lines.last(), QStringLiteral("0 credit lists and 1 detail page could not be "
                                              "read; run Download again to fetch it."));
        QCOMPARE(run.CreditFile(), FullCreditFile());
        QCOMPARE(run.Job().FailedPages(), 1);
    }

    // Two DXCC accounts of one user keep caches of their own: after a download of the second,
    // a download of the first still finds every page it read.
    void dxccAccountsKeepTheirCaches()
    {
        SampleServerProcess server;
        QCOMPARE(server.Start({}), QString());
        DownloadTestJob run(server.BaseAddress());
        run.Fill("K1ABC", Password);
        QVERIFY(run.Download());
        run.Job().SetDxccAccount(2);
        run.SetCreditFile(run.FolderPath("credits-2.adi"));
        QVERIFY(run.Download());
        QVERIFY(run.LogLines().contains("3 credits found."));
        QCOMPARE(run.LogLines().filter("read before"), QStringList());
        QVERIFY(QFile::exists(DetailPageCache::DefaultPath("K1ABC", server.BaseAddress(), 2)));

        const qsizetype before = server.Requests().size();
        run.Job().SetDxccAccount(1);
        run.SetCreditFile(run.CreditFilePath());
        QVERIFY(run.Download());
        QCOMPARE(run.LogLines(), LogOf("7 of them were read before; 0 detail pages to load.", {}));
        QCOMPARE(DetailRequests(server.Requests().mid(before)), QByteArrayList());
        QCOMPARE(run.CreditFile(), FullCreditFile());
    }

    // A symbolic link in the cache's place is replaced by the cache; the file it points to
    // stays as it was.
    void cacheIsSymbolicLink()
    {
        SampleServerProcess server;
        QCOMPARE(server.Start({}), QString());
        DownloadTestJob run(server.BaseAddress());
        run.Fill("K1ABC", Password);
        const QString target = run.FolderPath("elsewhere.txt");
        WriteFile(target, "not the cache");
        const QString cache = run.CachePath("K1ABC");
        QVERIFY(QDir().mkpath(QFileInfo(cache).absolutePath()));
        QVERIFY(QFile::link(target, cache));
        QVERIFY(run.Download());

        QFile pointed(target);
        QVERIFY(pointed.open(QIODevice::ReadOnly));
        QCOMPARE(pointed.readAll(), QByteArray("not the cache"));
        QVERIFY(!QFileInfo(cache).isSymLink());
        DetailPageCache saved(cache, "K1ABC", server.BaseAddress());
        QCOMPARE(saved.Load(), QString());
        QCOMPARE(saved.Count(), 7);
    }

    // A cache folder that cannot be written costs a log line for the detail pages and one for
    // the older credit file's lines; the credit file is still saved.
    void cacheNotWritable()
    {
        SampleServerProcess server;
        QCOMPARE(server.Start({}), QString());
        DownloadTestJob run(server.BaseAddress());
        run.Fill("K1ABC", Password);
        run.WriteCreditFile(FullCreditFile());
        const QString blocker = run.FolderPath("not-a-folder");
        WriteFile(blocker, "a file where the cache folder would be");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(blocker));
        if (!QStandardPaths::writableLocation(QStandardPaths::CacheLocation).startsWith(blocker))
            QSKIP("this system's cache folder is not the one XDG_CACHE_HOME names");
        QVERIFY(run.Download());

        QCOMPARE(run.Errors, QStringList());
        const QStringList lines = run.LogLines();
        const QStringList failures = lines.filter("could not be updated");
        QCOMPARE(failures,
                 QStringList{"The saved detail pages could not be updated: Cannot create file " +
                             run.CachePath("K1ABC")});
        QCOMPARE(lines.mid(lines.indexOf(failures[0]) - 1),
                 QStringList({"    ZS1ZZZ", failures[0], "", "Saving ADIF...",
                              "No credit is new since the last download.",
                              "The credits of the last download could not be kept for the review: "
                              "Cannot create file " +
                                  PreviousCreditFile::PathFor(run.CreditFilePath()),
                              "Done"}));
        QCOMPARE(run.CreditFile(), FullCreditFile());
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestDownloadCache test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_downloadcache.moc"
