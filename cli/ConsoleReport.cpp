/*
 * Writes the log lines to out and draws one self-overwriting progress line on err. Each log write
 * and the destructor first erase a showing progress line, so the two never mix on a terminal.
 * Pending pumps Qt events before calling OnPending.
 */
#include "cli/ConsoleReport.h"

#include "adif/CodePage.h"
#include "cli/TerminalProgress.h"

#include <QCoreApplication>

ConsoleReport::ConsoleReport(std::FILE* out, std::FILE* err, bool progressOnTerminal)
    : out(out), err(err), progressOnTerminal(progressOnTerminal)
{
}

ConsoleReport::~ConsoleReport()
{
    EraseProgress();
}

void ConsoleReport::Log(const QByteArray& text)
{
    // The same lines as the window's pane: every "\r" starts a new one.
    QString lines = FromAnsi(text);
    lines.replace(u'\r', u'\n');
    const QByteArray bytes = lines.toUtf8() + '\n';
    EraseProgress();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    std::fflush(out);
}

void ConsoleReport::Progress(int position, int maximum)
{
    if (!progressOnTerminal)
        return;
    // A maximum of zero or less, or position 0 while a line shows, erases the display instead of
    // drawing it; CreditDownload ends its walk with Progress(0, count) for this.
    if (maximum <= 0 || (position == 0 && progressShown)) {
        EraseProgress();
        return;
    }
    // The rate timer starts at the first position 0 drawn, so the rate counts from the start of
    // the page walk.
    if (position == 0)
        sinceFirstPage.start();
    const QByteArray line =
        "\r" + TerminalProgressLine(position, maximum, sinceFirstPage.elapsed()) + "\x1b[K";
    std::fwrite(line.constData(), 1, size_t(line.size()), err);
    std::fflush(err);
    progressShown = true;
}

void ConsoleReport::Pending()
{
    QCoreApplication::processEvents();
    if (OnPending)
        OnPending();
}

bool ConsoleReport::AbortRequested()
{
    return Interrupted && Interrupted();
}

void ConsoleReport::EraseProgress()
{
    if (!progressShown)
        return;
    std::fputs("\r\x1b[K", err);
    std::fflush(err);
    progressShown = false;
}
