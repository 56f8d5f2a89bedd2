// bench-download: downloads N generated credits from the sample LoTW server on loopback
// through the main window and reports the program's own wall time and CPU time (user and
// system, all threads of this process; the server is another process) per detail page.
//
//   bench-download [--pages N] [--runs R]
#include "app/TMainForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Made-up account of the benchmark's own server.
const char* const User = "BENCH1";
const char* const Password = "bench-only";

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Sample
{
    double Wall = 0;
    double Cpu = 0;
};

struct Run
{
    Sample Whole;   // the whole download: login, 17 lists, the detail pages, the save
    Sample Details; // from the end of the first detail page to the end of the last
    int Pages = 0;
    bool Ok = false;
};

Run Download(const QString& baseAddress, int pages)
{
    QTemporaryDir dir;
    QFile ini(dir.filePath("bench.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Settings]\r\nLotwBaseAddress=" + baseAddress.toUtf8() + "\r\n");
    ini.close();
    TMainForm form(dir.filePath("bench.exe"), [](const QString& message) {
        std::fprintf(stderr, "error: %s\n", qPrintable(message));
    });
    form.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(User);
    form.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(Password);
    form.findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(dir.filePath("credits.adi"));

    Run run;
    QElapsedTimer clock;
    double firstWall = 0, firstCpu = 0;
    QObject::connect(form.findChild<QProgressBar*>(QStringLiteral("ProgressBar1")), &QProgressBar::valueChanged, [&](int value) {
        if (value == 1) {
            firstWall = clock.nsecsElapsed() / 1e9;
            firstCpu = CpuSeconds();
        } else if (value == pages) {
            run.Details = {clock.nsecsElapsed() / 1e9 - firstWall, CpuSeconds() - firstCpu};
        }
    });
    const double cpuStart = CpuSeconds();
    clock.start();
    form.ApplyEnablingRules();
    form.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    run.Whole = {clock.nsecsElapsed() / 1e9, CpuSeconds() - cpuStart};

    QFile credits(form.findChild<QLineEdit*>(QStringLiteral("Edit3"))->text());
    if (credits.open(QIODevice::ReadOnly))
        run.Pages = int(credits.readAll().count('\n')) - 1;
    run.Ok = run.Pages == pages && form.LogLines().filter("Error").isEmpty();
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int pages = 2000, runs = 3;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--pages")
            pages = args[i + 1].toInt();
        else if (args[i] == "--runs")
            runs = args[i + 1].toInt();
    }
    if (pages < 2 || runs < 1) {
        std::fputs("usage: bench-download [--pages N (2 or more)] [--runs R]\n", stderr);
        return 2;
    }

    QProcess server;
    server.start(QStringLiteral(SAMPLE_SERVER_PATH),
                 {"--port", "0", "--generate", QString::number(pages), "--user", User, "--password",
                  Password});
    if (!server.waitForStarted() || !server.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the sample server did not start\n");
        return 1;
    }
    const QByteArray line = server.readLine().trimmed();
    const QString base = "http://127.0.0.1:" + QString::fromLatin1(line.mid(13));

    std::printf("%d detail pages from %s (the server runs as another process)\n", pages,
                qPrintable(base));
    std::printf("run  whole download: wall s  CPU s | per detail page: wall ms  CPU ms\n");
    int failures = 0;
    for (int r = 1; r <= runs; ++r) {
        const Run run = Download(base, pages);
        const int timed = pages - 1;
        std::printf("%3d  %21.2f  %5.2f | %24.3f  %6.3f%s\n", r, run.Whole.Wall, run.Whole.Cpu,
                    run.Details.Wall * 1000 / timed, run.Details.Cpu * 1000 / timed,
                    run.Ok ? "" : "  (incomplete download)");
        failures += !run.Ok;
    }
    server.kill();
    server.waitForFinished();
    return failures ? 1 : 0;
}
