#pragma once

#include "cli/CliOptions.h"

#include <QString>
#include <QStringList>

#include <optional>

// Parses the arguments of a run without a window: the sub-command and its options.
class CommandLine
{
public:
    // arguments: as QCoreApplication::arguments() gives them, the program first.
    // defaultSettingsPath: the settings file the window would use.
    CommandLine(const QStringList& arguments, const QString& defaultSettingsPath);

    // The options, or none when the run ends here: after --help or --version (exit status 0,
    // the text for standard output in Output()) or on wrong usage (exit status 2, the one-line
    // error in Output()).
    const std::optional<CliOptions>& Options() const { return options; }
    int ExitStatus() const { return exitStatus; }
    const QString& Output() const { return output; }

    // Whether arguments ask for a run without a window: a sub-command (or an unknown word in
    // its place), --help or --version.
    static bool WantsCommandLine(const QStringList& arguments);

private:
    void Refuse(const QString& message); // wrong usage, exit status 2
    // The LINE and QSO_NUMBER of link and unlink; false after a refusal.
    bool ReadNumbers(const QStringList& words, CliOptions& parsed);

    std::optional<CliOptions> options;
    int exitStatus = 0;
    QString output;
};
