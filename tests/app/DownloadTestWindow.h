#pragma once

#include "app/TMainForm.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The main window in a temporary program folder whose settings file points the download at
// a test server. Records the error boxes and every position of the progress bar.
class DownloadTestWindow
{
public:
    // settings: further "Key=Value" lines of the [Settings] section.
    explicit DownloadTestWindow(const QString& lotwBaseAddress, const QStringList& settings = {});
    ~DownloadTestWindow();

    TMainForm& Form() { return *form; }
    // Fills the user name and password and points the credit file into the folder.
    void Fill(const QString& user, const QString& password);
    // Clicks "Download"; false when the button was not enabled.
    bool Download();

    QString CreditFilePath() const;
    void WriteCreditFile(const QByteArray& bytes);
    QByteArray CreditFile() const; // "(no file)" when there is none

    QStringList Errors;
    QList<int> ProgressValues; // each new position of the progress bar, in order

private:
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
};
