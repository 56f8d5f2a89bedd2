#include "app/WindowStart.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// One message of the toolkit while it starts, to be passed on once it has.
struct HeldMessage
{
    QtMsgType type;
    const char* file; // the context's texts are the toolkit's own constants
    int line;
    const char* function;
    const char* category;
    QString text;
};

std::vector<HeldMessage>* held = nullptr;

[[noreturn]] void NoDisplay(const QString& reason)
{
    QByteArray text = "There is no display to show the window on";
    if (!reason.isEmpty())
        text += " (" + reason.trimmed().toUtf8() + ")";
    text += ".\nWithout a display, run a job from the command line: dxcc-credits download, "
            "verify, write or plan (\"dxcc-credits --help\" tells more).\n";
    std::fflush(stdout);
    std::fputs(text.constData(), stderr);
    std::fflush(stderr);
    // Nothing is torn down: the application object is half made.
    std::_Exit(NoDisplayStatus);
}

void HoldBack(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // The toolkit gives up with a fatal message; the first thing it said is why, e.g. "could
    // not connect to display :0".
    if (type == QtFatalMsg)
        NoDisplay(held->empty() ? QString() : held->front().text);
    held->push_back({type, context.file, context.line, context.function, context.category, text});
}

} // namespace

std::unique_ptr<QApplication> StartWindowApplication(int& argc, char** argv)
{
    std::vector<HeldMessage> messages;
    held = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(HoldBack);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    held = nullptr;
    for (const HeldMessage& m : messages)
        qt_message_output(m.type, QMessageLogContext(m.file, m.line, m.function, m.category),
                          m.text);
    return app;
}
