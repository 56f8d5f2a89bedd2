#include "app/TMainForm.h"
#include "app/WindowStart.h"
#include "cli/CommandLine.h"
#include "cli/CommandLineJob.h"
#include "cli/Console.h"
#include "settings/SessionBus.h"
#include "settings/SettingsLocation.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>

namespace {

void SetNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("DXCC Credits"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DXCC_VERSION));
}

// A sub-command runs one job without a window and without a display.
int RunCommandLine(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    SetNames();
    const QString program = QCoreApplication::applicationFilePath();
    const CommandLine line(QCoreApplication::arguments(), SettingsFilePathFor(program));
    if (!line.Options()) {
        const QByteArray text = line.Output().toUtf8();
        std::FILE* stream = line.ExitStatus() == 0 ? stdout : stderr;
        std::fputs(text.constData(), stream);
        if (!text.endsWith('\n'))
            std::fputc('\n', stream);
        return line.ExitStatus();
    }
    return CommandLineJob(*line.Options(), program, stdin, stdout, stderr).Run();
}

} // namespace

int main(int argc, char* argv[])
{
    SessionBus::NeverLaunch();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (CommandLine::WantsCommandLine(arguments))
        return RunCommandLine(argc, argv);

    Console::ReleaseOwnConsole();
    const std::unique_ptr<QApplication> app = StartWindowApplication(argc, argv);
    SetNames();
    // The window saves its settings when it is destroyed; that must happen while the event
    // loop still runs, so that an error box can show.
    QApplication::setQuitOnLastWindowClosed(false);
    auto* form = new TMainForm(QApplication::applicationFilePath());
    form->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(form, &QObject::destroyed, app.get(), &QApplication::quit);
    form->show();
    return QApplication::exec();
}
