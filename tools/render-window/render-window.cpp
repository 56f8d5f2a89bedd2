// Renders the main window to a PNG file, so its look can be checked without a display:
//   QT_QPA_PLATFORM=offscreen render-window window.png
#include "app/TMainForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: render-window OUTPUT.png\n";
        return 2;
    }
    QTemporaryDir dir; // keeps the window's settings away from the real ones
    TMainForm form(dir.filePath(QStringLiteral("dxcc-credits")),
                   [](const QString& message) { QTextStream(stderr) << message << '\n'; });
    form.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("N0CALL"));
    form.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("made-up"));
    form.findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(QStringLiteral("/home/ham/credits.adi"));
    form.findChild<QLineEdit*>(QStringLiteral("Edit4"))->setText(QStringLiteral("/home/ham/DXKeeper/N0CALL.mdb"));
    form.Log("Logging in to LotW...");
    form.Log("Logged in.");
    form.Log("\rDownloading credit lists");
    form.Log("  DXCC-M");
    form.Log("  DXCC-CW");
    form.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->setValue(40);
    form.show();
    form.ApplyEnablingRules();
    app.processEvents();
    if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
        QTextStream(stderr) << "cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
