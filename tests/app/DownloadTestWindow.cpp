/*
 * Builds the main window inside a temporary folder that holds a settings file pointing the
 * download at a given LoTW base address, plus any extra setting lines. It also redirects the cache
 * into that folder, hands the form a program path in the same folder, collects its error messages
 * in Errors, and records each progress-bar value in ProgressValues. Fill and Download drive a
 * download. The credit-file helpers write or read credits.adi in the folder.
 */
#include "DownloadTestWindow.h"

#include "WindowParts.h"

#include <QFile>

DownloadTestWindow::DownloadTestWindow(const QString& lotwBaseAddress, const QStringList& settings)
{
    // A cache folder of its own, so that no other test's saved detail pages are taken.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath("cache")));
    QFile ini(dir.filePath("dxcc-credits.ini"));
    ini.open(QIODevice::WriteOnly);
    // Lines end in CRLF. The extra lines follow the base address, so they fall in the same
    // [Settings] section.
    ini.write("[Settings]\r\nLotwBaseAddress=" + lotwBaseAddress.toUtf8() + "\r\n");
    for (const QString& line : settings)
        ini.write(line.toUtf8() + "\r\n");
    ini.close();
    form = std::make_unique<TMainForm>(dir.filePath("dxcc-credits.exe"),
                                       [this](const QString& message) { Errors << message; });
    QObject::connect(ProgressBar(*form), &QProgressBar::valueChanged,
                     [this](int value) { ProgressValues << value; });
}

DownloadTestWindow::~DownloadTestWindow() = default;

void DownloadTestWindow::Fill(const QString& user, const QString& password)
{
    UserEdit(*form)->setText(user);
    PasswordEdit(*form)->setText(password);
    CreditFileEdit(*form)->setText(CreditFilePath());
}

bool DownloadTestWindow::Download()
{
    // Refreshes which buttons are enabled from the fields as they are now, so values set by Fill
    // count before the check.
    form->ApplyEnablingRules();
    if (!DownloadButton(*form)->isEnabled())
        return false;
    DownloadButton(*form)->click();
    return true;
}

QString DownloadTestWindow::CreditFilePath() const
{
    return dir.filePath("credits.adi");
}

void DownloadTestWindow::WriteCreditFile(const QByteArray& bytes)
{
    QFile file(CreditFilePath());
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

QByteArray DownloadTestWindow::CreditFile() const
{
    QFile file(CreditFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return "(no file)";
    return file.readAll();
}
