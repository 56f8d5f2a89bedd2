// bench-download: downloads N generated credits from the sample LoTW server on loopback
// through the main window, shown on the screen, and reports the program's own wall time and
// CPU time (user and system, all threads of this process; the server is another process) per
// detail page, and how that CPU time divides between the main thread and the others (the
// network's).
//
//   bench-download [--pages N] [--runs R] [--close] [--x11]
//
// --close: the server closes the connection after each answer, as a plain HTTP/1.0 server.
// --x11:   the window is shown on an X server of its own (Xvfb, started here), so that the
//          cost of what reaches an X server is counted; otherwise on the offscreen platform
//          (QT_QPA_PLATFORM, when set, wins).
#include "app/TMainForm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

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

// CPU seconds each thread of this process has used so far, by thread name (threads of the
// same name added up).
QMap<QString, double> ThreadCpuSeconds()
{
    QMap<QString, double> seconds;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    const pid_t mainThread = getpid();
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task + "/schedstat"));
        QFile comm(tasks.filePath(task + "/comm"));
        if (!schedstat.open(QIODevice::ReadOnly) || !comm.open(QIODevice::ReadOnly))
            continue;
        const double ns = schedstat.readAll().split(' ').value(0).toDouble();
        const QString name = task.toInt() == mainThread
                                 ? QStringLiteral("main thread")
                                 : QString::fromUtf8(comm.readAll().trimmed());
        seconds[name] += ns / 1e9;
    }
    return seconds;
}

struct Sample
{
    double Wall = 0;
    double Cpu = 0;
    QMap<QString, double> Threads;
};

struct Run
{
    Sample Whole;   // the whole download: login, 17 lists, the detail pages, the save
    Sample Details; // from the end of the first detail page to the end of the last
    int Pages = 0;
    bool Ok = false;
};

void WaitForEvents(int milliseconds)
{
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

Run Download(const QString& baseAddress, int pages)
{
    QTemporaryDir dir;
    QFile ini(dir.filePath("bench.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Settings]\r\nLotwBaseAddress=" + baseAddress.toUtf8() + "\r\n");
    ini.close();
    // A cache folder of its own, so that every run loads every detail page.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath("cache")));
    TMainForm form(dir.filePath("bench.exe"), [](const QString& message) {
        std::fprintf(stderr, "error: %s\n", qPrintable(message));
    });
    form.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(User);
    form.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(Password);
    form.findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(dir.filePath("credits.adi"));
    form.show();
    WaitForEvents(300); // mapped and painted once, as when the user clicks

    Run run;
    QElapsedTimer clock;
    double firstWall = 0, firstCpu = 0;
    QMap<QString, double> firstThreads;
    QObject::connect(form.findChild<QProgressBar*>(QStringLiteral("ProgressBar1")),
                     &QProgressBar::valueChanged, [&](int value) {
                         if (value == 1) {
                             firstWall = clock.nsecsElapsed() / 1e9;
                             firstCpu = CpuSeconds();
                             firstThreads = ThreadCpuSeconds();
                         } else if (value == pages) {
                             run.Details = {clock.nsecsElapsed() / 1e9 - firstWall,
                                            CpuSeconds() - firstCpu, ThreadCpuSeconds()};
                             for (auto t = run.Details.Threads.begin();
                                  t != run.Details.Threads.end(); ++t)
                                 t.value() -= firstThreads.value(t.key());
                         }
                     });
    const double cpuStart = CpuSeconds();
    clock.start();
    form.ApplyEnablingRules();
    form.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    run.Whole = {clock.nsecsElapsed() / 1e9, CpuSeconds() - cpuStart, {}};

    QFile credits(form.findChild<QLineEdit*>(QStringLiteral("Edit3"))->text());
    if (credits.open(QIODevice::ReadOnly))
        run.Pages = int(credits.readAll().count('\n')) - 1;
    run.Ok = run.Pages == pages && form.LogLines().filter("Error").isEmpty();
    return run;
}

// An X server of the benchmark's own; stopped when the benchmark ends.
class XServer
{
public:
    bool Start()
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return false;
        const std::string fd = std::to_string(pipeEnds[1]);
        const char* argv[] = {"Xvfb",    "-displayfd", fd.c_str(),     "-nolisten", "tcp",
                              "-screen", "0",          "1280x1024x24", nullptr};
        const int failed =
            posix_spawnp(&pid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ);
        close(pipeEnds[1]);
        if (failed) {
            close(pipeEnds[0]);
            pid = 0;
            return false;
        }
        std::string display;
        char c;
        while (read(pipeEnds[0], &c, 1) == 1 && c != '\n')
            display += c;
        close(pipeEnds[0]);
        if (display.empty())
            return false;
        setenv("DISPLAY", (":" + display).c_str(), 1);
        return true;
    }
    ~XServer()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

private:
    pid_t pid = 0;
};

} // namespace

int main(int argc, char** argv)
{
    int pages = 2000, runs = 3;
    bool closeEach = false, x11 = false, usage = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = argv[i];
        if (arg == "--pages" && i + 1 < argc)
            pages = QByteArray(argv[++i]).toInt();
        else if (arg == "--runs" && i + 1 < argc)
            runs = QByteArray(argv[++i]).toInt();
        else if (arg == "--close")
            closeEach = true;
        else if (arg == "--x11")
            x11 = true;
        else
            usage = true;
    }
    if (usage || pages < 2 || runs < 1) {
        std::fputs("usage: bench-download [--pages N (2 or more)] [--runs R] [--close] [--x11]\n",
                   stderr);
        return 2;
    }
    XServer xServer;
    if (x11) {
        if (!xServer.Start()) {
            std::fputs("Xvfb did not start (package xvfb)\n", stderr);
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);

    QProcess server;
    QStringList serverArgs = {"--port", "0",  "--generate", QString::number(pages),
                              "--user", User, "--password", Password};
    if (closeEach)
        serverArgs << "--close";
    server.start(QStringLiteral(SAMPLE_SERVER_PATH), serverArgs);
    if (!server.waitForStarted() || !server.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the sample server did not start\n");
        return 1;
    }
    const QByteArray line = server.readLine().trimmed();
    const QString base = "http://127.0.0.1:" + QString::fromLatin1(line.mid(13));

    std::printf("%d detail pages from %s (the server runs as another process, %s), window on "
                "the %s platform\n",
                pages, qPrintable(base),
                closeEach ? "one connection per page" : "connections kept alive",
                qPrintable(QGuiApplication::platformName()));
    std::printf("run  whole download: wall s  CPU s | per detail page: wall ms  CPU ms | CPU ms "
                "per page by thread\n");
    int failures = 0;
    for (int r = 1; r <= runs; ++r) {
        const Run run = Download(base, pages);
        const int timed = pages - 1;
        QStringList threads;
        for (auto t = run.Details.Threads.cbegin(); t != run.Details.Threads.cend(); ++t)
            if (t.value() * 1000 / timed >= 0.005)
                threads << QStringLiteral("%1 %2").arg(t.key()).arg(t.value() * 1000 / timed, 0,
                                                                    'f', 3);
        std::printf("%3d  %21.2f  %5.2f | %24.3f  %6.3f | %s%s\n", r, run.Whole.Wall, run.Whole.Cpu,
                    run.Details.Wall * 1000 / timed, run.Details.Cpu * 1000 / timed,
                    qPrintable(threads.join(QStringLiteral(", "))),
                    run.Ok ? "" : "  (incomplete download)");
        failures += !run.Ok;
    }
    server.kill();
    server.waitForFinished();
    return failures ? 1 : 0;
}
