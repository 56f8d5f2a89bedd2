#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

// Work a test runs in a child process of its own, for what only another process can show: a
// process cut off in the middle of a Write, or one that is killed while it holds a lock. The
// child is the test program itself, started again with the work's name and arguments in the
// environment; its main (DXCC_TEST_MAIN_WITH_CHILD_WORK) runs that work instead of the tests and
// ends with the work's exit status. One way on every system: no fork() on Windows.
namespace ChildWork {

using Work = std::function<int(const QStringList& args)>;

inline constexpr char NameVariable[] = "DXCC_CHILD_WORK";
inline constexpr char ArgsVariable[] = "DXCC_CHILD_WORK_ARGS";
inline constexpr QChar ArgsSeparator = QChar(0x1f);

inline std::map<QString, Work>& Works()
{
    static std::map<QString, Work> works;
    return works;
}

// A work the test program's children can run, registered at start-up:
// `static const ChildWork::Registration hold("hold-lock", [](const QStringList& args) {...});`
struct Registration
{
    Registration(const QString& name, Work work) { Works()[name] = std::move(work); }
};

// In a child: runs the work and ends the process with its status. In the test process itself
// it returns at once.
inline void RunIfChild()
{
    const QString name = qEnvironmentVariable(NameVariable);
    if (name.isEmpty())
        return;
    const auto work = Works().find(name);
    if (work == Works().end()) {
        std::fprintf(stderr, "no child work named %s\n", qPrintable(name));
        std::_Exit(2);
    }
    const QString args = qEnvironmentVariable(ArgsVariable);
    const int status = work->second(args.isEmpty() ? QStringList() : args.split(ArgsSeparator));
    std::fflush(stdout);
    std::_Exit(status);
}

// Starts the work in a child process; its standard output can be read from the process.
inline std::unique_ptr<QProcess> Start(const QString& name, const QStringList& args)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(NameVariable), name);
    environment.insert(QString::fromLatin1(ArgsVariable), args.join(ArgsSeparator));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationFilePath(), QStringList());
    return process;
}

inline constexpr int LongestRunMs = 120000;

// Runs the work in a child process to its end; returns its exit status, or -1 when it did not
// start, crashed or ran longer than LongestRunMs.
inline int Run(const QString& name, const QStringList& args)
{
    const std::unique_ptr<QProcess> process = Start(name, args);
    if (!process->waitForStarted(LongestRunMs) || !process->waitForFinished(LongestRunMs)) {
        process->kill();
        process->waitForFinished(LongestRunMs);
        return -1;
    }
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
}

} // namespace ChildWork

// The main of a test program whose tests run work in child processes.
#define DXCC_TEST_MAIN_WITH_CHILD_WORK(TestObject)                                                 \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        QCoreApplication app(argc, argv);                                                          \
        ChildWork::RunIfChild();                                                                   \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
