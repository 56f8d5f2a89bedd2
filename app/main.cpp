#include "app/TMainForm.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DXCC Credits"));
    // The window saves its settings when it is destroyed; that must happen while the event
    // loop still runs, so that an error box can show.
    QApplication::setQuitOnLastWindowClosed(false);
    auto* form = new TMainForm(QApplication::applicationFilePath());
    form->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(form, &QObject::destroyed, &app, &QApplication::quit);
    form->show();
    return app.exec();
}
