// The log pane's font is fixed pitch whatever the system gives for the family asked for, so
// the columns of the log lines line up; a family that is fixed pitch is kept.
#include "app/LogPaneFont.h"
#include "app/TMainForm.h"

#include "HostTool.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

class TestLogPaneFont : public QObject
{
    Q_OBJECT

    static QString SystemFixedFamily()
    {
        return QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
    }

private slots:
    void fixedPitch_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("Courier New") << "Courier New";
        QTest::newRow("a proportional family") << "DejaVu Serif";
        QTest::newRow("a serif family of Windows") << "Times New Roman";
        QTest::newRow("a family nobody has") << "No Such Font Family";
        QTest::newRow("the system's fixed-pitch family") << SystemFixedFamily();
    }

    void fixedPitch()
    {
        QFETCH(QString, family);
        const QFont font = FixedPitchFont(family, 12);
        const QFontInfo given(font);
        QVERIFY2(given.fixedPitch(), qPrintable(given.family()));
        QCOMPARE(given.pixelSize(), 12);
        // Where the system gives a fixed-pitch font for the family asked for, it stays.
        QFont asked(family);
        asked.setStyleHint(QFont::TypeWriter);
        asked.setPixelSize(12);
        if (QFontInfo(asked).fixedPitch())
            QCOMPARE(font.family(), family);
    }

    // The pane of the window gets such a font, and its characters are as wide as each other.
    void pane()
    {
        QTemporaryDir dir;
        TMainForm form(dir.filePath(QStringLiteral("dxcc-credits")), [](const QString&) {});
        auto* pane = form.findChild<QPlainTextEdit*>(QStringLiteral("RichEdit1"));
        QVERIFY(pane);
        const QFontInfo given(pane->font());
        QVERIFY2(given.fixedPitch(), qPrintable(given.family()));
        QCOMPARE(given.pixelSize(), 12);
        const QFontMetrics metrics(pane->font());
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiiiiiiiii")),
                 metrics.horizontalAdvance(QStringLiteral("WWWWWWWWWW")));
    }
};

int main(int argc, char** argv)
{
    if (const QByteArray platform = HostTool::FontPlatform(); !platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    QApplication app(argc, argv);
    TestLogPaneFont test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_logpanefont.moc"
