// bench-reconcile [CREDITS]: unpacks the big fixture logbook, makes a credit file of CREDITS
// (default 5,000) credits from its rows, most of them matching, and times "Verify" through the
// window: opening and indexing the logbook, then the credits. Then it times "Write" of the same
// credits on a fresh copy of the logbook and tells how many rows it moved to other pages (rows
// that grew out of a full page) and how many pages it added. For reference it then does the
// same two counts per credit with SQLite over the same rows, indexed on call, band, mode and
// begin time. Beside "Verify" it times the plan of what to submit of the same files, and the
// DXCC progress matrix (drawn, and its page and CSV written, as the progress command does).
//
// It also times "Verify" of the job with and without the look at the QSOs the logbook marks as
// credited that no credit matches.
//
// bench-reconcile CREDITS once|once-report [portable|no-marked]: makes the same credit file
// (with "portable", the copy where every tenth credit more carries a portable suffix), runs
// "Verify" of the job alone once, without or with the report (then its rows and the SHA-256 of
// the file), with "no-marked" without the look at the marked QSOs, and ends; once-plan runs the
// plan of what to submit once instead, once-progress the progress matrix. Meant for an
// instruction count of that one run, e.g. valgrind --tool=callgrind
// --toggle-collect='CreditReconciliation::ReconcileLogbook*'.
#include "adif/AdifFile.h"
#include "adif/CreditLineReader.h"
#include "adif/TQsl.h"
#include "app/TMainForm.h"
#include "jobreport/IJobReport.h"
#include "logbook/JetLogbookEngine.h"
#include "logbook/JetTableInfo.h"
#include "logbook/JetTableReader.h"
#include "plan/SubmitPlan.h"
#include "progress/DxccProgress.h"
#include "reconcile/CreditReconciliation.h"
#include "reconcile/MismatchReport.h"

#include <QApplication>
#include <functional>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>

namespace {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Stopwatch
{
    QElapsedTimer wall;
    double cpu0 = CpuSeconds();
    Stopwatch() { wall.start(); }
    QString Report() const
    {
        return QStringLiteral("%1 ms wall, %2 ms CPU")
            .arg(wall.nsecsElapsed() / 1e6, 0, 'f', 1)
            .arg((CpuSeconds() - cpu0) * 1000, 0, 'f', 1);
    }
};

QByteArray Field(const QByteArray& name, const QByteArray& value)
{
    return "<" + name + ":" + QByteArray::number(value.size()) + ">" + value;
}

QDateTime FromDays(double days)
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)
        .addMSecs(std::llround(days * 86400000.0));
}

bool Unpack(const QString& target)
{
    QProcess unpack;
    unpack.setStandardOutputFile(target);
    unpack.start(QStringLiteral("xz"),
                 {QStringLiteral("-dc"), QStringLiteral(DXCC_FIXTURES_DIR "/big-v2000.mdb.xz")});
    return unpack.waitForFinished(-1) && unpack.exitCode() == 0;
}

// The overflow pointers on the data pages of table QSOs: one for each row moved to another page.
int MovedRows(const QString& path)
{
    const quint32 definition = JetTableReader(path, QStringLiteral("QSOs")).Table().TdefPage;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    const auto get16 = [&](qsizetype at) {
        return quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8);
    };
    int moved = 0;
    for (qsizetype page = 4096; page + 4096 <= bytes.size(); page += 4096) {
        if (bytes[page] != 0x01 || quint32(get16(page + 4) | (get16(page + 6) << 16)) != definition)
            continue;
        for (int row = 0; row < get16(page + 12); ++row)
            moved += (get16(page + 14 + 2 * row) & 0xE000) == 0x4000;
    }
    return moved;
}

// A job report that drops what it is told.
class QuietReport : public IJobReport
{
public:
    QByteArray Last; // the last line logged
    void Log(const QByteArray& text) override { Last = text; }
    void Progress(int, int) override {}
};

// The credit file where every tenth credit more carries a portable suffix the log lacks.
QByteArrayList WithPortableCalls(QByteArrayList lines)
{
    TQsl qsl;
    for (qsizetype i = 5; i < lines.size(); i += 10) {
        ParseCreditLine(lines[i], qsl);
        lines[i].replace(Field("CALL", qsl.Callsign), Field("CALL", qsl.Callsign + "/P"));
    }
    return lines;
}

// Rows of the report written for the credit file (without the header).
int ReportRows(const QString& credits)
{
    QFile file(MismatchReport::PathFor(credits));
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) - 1 : 0;
}

// CPU milliseconds of the best of seven "Verify" runs of the job alone without the report and
// of seven with it, taken in turn so that a busy machine weighs on both alike; the report's rows
// (without the header) go to `rows`.
std::pair<double, double> VerifyMs(const QString& credits, const QString& logbook, int& rows)
{
    double best[2] = {1e300, 1e300};
    for (int run = 0; run < 14; ++run) {
        const bool withReport = run % 2 == 1;
        QuietReport report;
        CreditReconciliation job(report);
        job.SetWriteReport(withReport);
        const double cpu = CpuSeconds();
        job.ReconcileLogbook(credits, logbook, true);
        best[withReport] = std::min(best[withReport], (CpuSeconds() - cpu) * 1000);
    }
    rows = ReportRows(credits);
    return {best[0], best[1]};
}

void Check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int creditCount = argc > 1 ? std::atoi(argv[1]) : 5000;
    const QString once = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool portableOnce = argc > 3 && QByteArray(argv[3]) == "portable";
    const bool noMarkedOnce = argc > 3 && QByteArray(argv[3]) == "no-marked";
    if (creditCount <= 0 ||
        (!once.isEmpty() && once != QStringLiteral("once") &&
         once != QStringLiteral("once-report") && once != QStringLiteral("once-plan") &&
         once != QStringLiteral("once-progress")) ||
        argc > 4 || (argc > 3 && !portableOnce && !noMarkedOnce)) {
        std::fprintf(stderr,
                     "usage: bench-reconcile [CREDITS [once|once-report|once-plan|once-progress "
                     "[portable|no-marked]]]\n");
        return 2;
    }

    QTemporaryDir dir;
    const QString logbook = dir.filePath(QStringLiteral("big.mdb"));
    if (!Unpack(logbook)) {
        out << "cannot unpack the big fixture\n";
        return 1;
    }

    const std::vector<LogbookQso> rows = ReadLogbookQsos(logbook);
    QByteArrayList lines{"<EOH>"};
    const size_t step = std::max<size_t>(1, rows.size() / creditCount);
    for (size_t i = 0; i < rows.size() && lines.size() <= creditCount; i += step) {
        const LogbookQso& q = rows[i];
        if (!q.Call || !q.Band || !q.Mode || !q.QsoBegin || q.Call->isEmpty() ||
            q.Band->isEmpty() || q.Mode->isEmpty())
            continue;
        QDateTime when = FromDays(*q.QsoBegin);
        QByteArray call = q.Call->toLatin1();
        if (lines.size() % 50 == 0)
            when = when.addSecs(3600); // off in time
        if (lines.size() % 100 == 1)
            call = "ZZ9ZZZ"; // not in the log
        lines << Field("CALL", call) +
                     Field("QSO_DATE", when.toString(QStringLiteral("yyyyMMdd")).toLatin1()) +
                     Field("TIME_ON", when.toString(QStringLiteral("HHmmss")).toLatin1()) +
                     Field("BAND", q.Band->toLatin1()) + Field("MODE", q.Mode->toLatin1()) +
                     Field("DXCC", "291") + Field("LOTW_QSL_RCVD", "V") +
                     "<CREDIT_GRANTED:4>DXCC<EOR>";
    }
    const QString credits = dir.filePath(QStringLiteral("credits.adi"));
    SaveAdifLines(portableOnce ? WithPortableCalls(lines) : lines, credits);
    out << rows.size() << " logbook rows, " << lines.size() - 1 << " credits\n";

    if (once == QStringLiteral("once-plan")) {
        QuietReport report;
        SubmitPlan plan(report);
        Stopwatch planned;
        plan.PlanSubmissions(credits, logbook);
        out << "program, plan once: " << planned.Report() << "  (" << plan.Summary() << ")\n";
        return 0;
    }
    if (once == QStringLiteral("once-progress")) {
        QuietReport report;
        DxccProgress progress(report);
        Stopwatch drawn;
        progress.DrawMatrix(credits, logbook);
        progress.WriteFiles();
        out << "program, progress matrix once: " << drawn.Report() << "  ("
            << progress.Matrix().Rows().size() << " entities)\n";
        return 0;
    }
    if (!once.isEmpty()) {
        const bool withReport = once == QStringLiteral("once-report");
        QuietReport report;
        CreditReconciliation job(report);
        job.SetWriteReport(withReport);
        job.SetCheckMarkedQsos(!noMarkedOnce);
        Stopwatch verify;
        job.ReconcileLogbook(credits, logbook, true);
        out << "program, Verify once " << (withReport ? "with" : "without") << " the report"
            << (noMarkedOnce ? ", without the marked QSOs" : "")
            << (portableOnce ? ", 10 % more: " : ": ") << verify.Report();
        if (withReport) {
            // The digest tells whether a change to the program left the report as it was.
            QFile file(MismatchReport::PathFor(credits));
            const QByteArray digest =
                file.open(QIODevice::ReadOnly)
                    ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()
                    : QByteArray("none");
            out << ", " << ReportRows(credits) << " rows, SHA-256 " << digest;
        }
        out << '\n';
        return 0;
    }

    // The program: the two phases on their own, then "Verify" through the window.
    {
        Stopwatch open;
        auto book = JetLogbookEngine().OpenDatabase(logbook, false);
        out << "program, open and index:       " << open.Report() << '\n';
        Stopwatch count;
        TQsl qsl;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            ParseCreditLine(lines[i], qsl);
            const double w = 1.0 / 1440;
            if (book->CountQsos(qsl.Callsign, qsl.Band, qsl.Mode, qsl.QsoDateTime - w,
                                qsl.QsoDateTime + w) == 0)
                book->CountQsos(qsl.Callsign, qsl.Band, qsl.Mode);
        }
        out << "program, counts of the credits: " << count.Report() << '\n';
    }
    {
        TMainForm form(dir.filePath(QStringLiteral("dxcc-credits")),
                       [&out](const QString& m) { out << m << '\n'; });
        form.findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(credits);
        form.findChild<QLineEdit*>(QStringLiteral("Edit4"))->setText(logbook);
        Stopwatch verify;
        form.ApplyEnablingRules();
        form.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
        out << "program, whole Verify:          " << verify.Report() << "  ("
            << form.LogLines().last() << ")\n";
    }
    {
        // The report of the credits that need a look: the credits as made, and a copy where
        // every tenth credit more carries a portable suffix the log lacks.
        const QString portableCredits = dir.filePath(QStringLiteral("portable.adi"));
        SaveAdifLines(WithPortableCalls(lines), portableCredits);
        for (const QString& file : {credits, portableCredits}) {
            int rows = 0;
            const auto [without, with] = VerifyMs(file, logbook, rows);
            out << "program, Verify " << (file == credits ? "as made:   " : "10 % more: ")
                << QString::number(without, 'f', 1) << " ms CPU without the report, "
                << QString::number(with, 'f', 1) << " ms with it (+"
                << QString::number((with - without) / without * 100, 'f', 1) << " %), " << rows
                << " rows\n";
        }
    }
    {
        // The look at the marked QSOs that no credit matches: the best CPU times of seven runs
        // of "Verify" of the job with it and seven without, taken in turn, without and with
        // the report.
        for (const bool withReport : {false, true}) {
            double best[2] = {1e300, 1e300};
            QByteArray line;
            for (int run = 0; run < 14; ++run) {
                const bool marked = run % 2 == 1;
                QuietReport report;
                CreditReconciliation job(report);
                job.SetWriteReport(withReport);
                job.SetCheckMarkedQsos(marked);
                const double cpu = CpuSeconds();
                job.ReconcileLogbook(credits, logbook, true);
                best[marked] = std::min(best[marked], (CpuSeconds() - cpu) * 1000);
                if (marked)
                    line = report.Last;
            }
            out << "program, marked QSOs " << (withReport ? "with the report:    " : "without the report: ")
                << QString::number(best[0], 'f', 1) << " ms CPU without the look, "
                << QString::number(best[1], 'f', 1) << " ms with it (+"
                << QString::number((best[1] - best[0]) / best[0] * 100, 'f', 1) << " %)  ("
                << line << ")\n";
        }
    }
    {
        // The plan of what to submit and the progress matrix (drawn, and its page and CSV
        // written) beside "Verify" of the same files (with its report, as the window runs it):
        // the best CPU times of seven runs of each, taken in turn.
        const auto besideVerify = [&](const char* name, const std::function<QString()>& job) {
            double best[2] = {1e300, 1e300};
            QString said;
            for (int run = 0; run < 14; ++run) {
                const double cpu = CpuSeconds();
                if (run % 2 == 0) {
                    QuietReport report;
                    CreditReconciliation verify(report);
                    verify.ReconcileLogbook(credits, logbook, true);
                } else {
                    said = job();
                }
                best[run % 2] = std::min(best[run % 2], (CpuSeconds() - cpu) * 1000);
            }
            return QStringLiteral("Verify %1 ms CPU, %2 %3 ms CPU (%4 times)  (%5)")
                .arg(QString::number(best[0], 'f', 1), QLatin1String(name),
                     QString::number(best[1], 'f', 1), QString::number(best[1] / best[0], 'f', 2),
                     said);
        };
        out << "program, plan beside Verify:    " << besideVerify("plan", [&] {
            QuietReport report;
            SubmitPlan plan(report);
            plan.PlanSubmissions(credits, logbook);
            return QString::fromLatin1(plan.Summary());
        }) << '\n';
        out << "program, matrix beside Verify:  " << besideVerify("matrix", [&] {
            QuietReport report;
            DxccProgress progress(report);
            progress.DrawMatrix(credits, logbook);
            progress.WriteFiles();
            return QStringLiteral("%1 entities").arg(progress.Matrix().Rows().size());
        }) << '\n';
        // The window opened on the same files: the matrix drawn, the window shown and painted.
        TMainForm form(dir.filePath(QStringLiteral("dxcc-credits")),
                       [&out](const QString& m) { out << m << '\n'; });
        form.findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(credits);
        form.findChild<QLineEdit*>(QStringLiteral("Edit4"))->setText(logbook);
        Stopwatch opened;
        form.OpenProgress();
        QWidget* window = form.findChild<QWidget*>(QStringLiteral("ProgressWindow"));
        QApplication::processEvents();
        window->grab();
        out << "window, progress matrix opened: " << opened.Report() << '\n';
    }
    {
        // "Write" on a fresh copy, so that it changes what a first run changes.
        const QString fresh = dir.filePath(QStringLiteral("big-write.mdb"));
        if (!Unpack(fresh)) {
            out << "cannot unpack the big fixture\n";
            return 1;
        }
        const qint64 sizeBefore = QFileInfo(fresh).size();
        const int movedBefore = MovedRows(fresh);
        TMainForm form(dir.filePath(QStringLiteral("dxcc-credits")),
                       [&out](const QString& m) { out << m << '\n'; });
        form.findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(credits);
        form.findChild<QLineEdit*>(QStringLiteral("Edit4"))->setText(fresh);
        Stopwatch write;
        form.ApplyEnablingRules();
        form.findChild<QPushButton*>(QStringLiteral("BitBtn3"))->click();
        out << "program, whole Write:           " << write.Report() << "  ("
            << form.LogLines().last() << ")\n";
        out << "program, Write moved " << MovedRows(fresh) - movedBefore
            << " rows to other pages and added " << (QFileInfo(fresh).size() - sizeBefore) / 4096
            << " pages\n";
    }

    // SQLite over the same rows.
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    Check(sqlite3_exec(db,
                       "CREATE TABLE qsos(call TEXT COLLATE NOCASE, band TEXT COLLATE NOCASE, "
                       "mode TEXT COLLATE NOCASE, qso_begin REAL)",
                       nullptr, nullptr, nullptr),
          db);
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO qsos VALUES(?,?,?,?)", -1, &insert, nullptr), db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const LogbookQso& q : rows) {
        const auto bindText = [insert](int at, const std::optional<QString>& t) {
            if (t)
                sqlite3_bind_text(insert, at, t->toUtf8().constData(), -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(insert, at);
        };
        bindText(1, q.Call);
        bindText(2, q.Band);
        bindText(3, q.Mode);
        if (q.QsoBegin)
            sqlite3_bind_double(insert, 4, *q.QsoBegin);
        else
            sqlite3_bind_null(insert, 4);
        Check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    {
        Stopwatch index;
        Check(sqlite3_exec(db, "CREATE INDEX qsos_key ON qsos(call, band, mode, qso_begin)",
                           nullptr, nullptr, nullptr),
              db);
        out << "sqlite, build the index:        " << index.Report() << '\n';
    }
    sqlite3_stmt* first = nullptr;
    sqlite3_stmt* second = nullptr;
    Check(sqlite3_prepare_v2(db,
                             "SELECT COUNT(*) FROM qsos WHERE call=?1 AND band=?2 AND mode=?3 "
                             "AND qso_begin BETWEEN ?4 AND ?5",
                             -1, &first, nullptr),
          db);
    Check(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM qsos WHERE call=?1 AND band=?2 AND mode=?3",
                             -1, &second, nullptr),
          db);
    {
        Stopwatch count;
        TQsl qsl;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            ParseCreditLine(lines[i], qsl);
            const double w = 1.0 / 1440;
            for (sqlite3_stmt* s : {first, second}) {
                sqlite3_bind_text(s, 1, qsl.Callsign.constData(), int(qsl.Callsign.size()),
                                  SQLITE_STATIC);
                sqlite3_bind_text(s, 2, qsl.Band.constData(), int(qsl.Band.size()), SQLITE_STATIC);
                sqlite3_bind_text(s, 3, qsl.Mode.constData(), int(qsl.Mode.size()), SQLITE_STATIC);
            }
            sqlite3_bind_double(first, 4, qsl.QsoDateTime - w);
            sqlite3_bind_double(first, 5, qsl.QsoDateTime + w);
            Check(sqlite3_step(first), db);
            const int n = sqlite3_column_int(first, 0);
            sqlite3_reset(first);
            if (n == 0) {
                Check(sqlite3_step(second), db);
                sqlite3_reset(second);
            }
        }
        out << "sqlite, counts of the credits:  " << count.Report() << '\n';
    }
    sqlite3_finalize(first);
    sqlite3_finalize(second);
    sqlite3_close(db);
    return 0;
}
