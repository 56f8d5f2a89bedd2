#pragma once

#include "cli/CliOptions.h"

#include <QString>

#include <cstdio>

// One job run from the command line: fills in what the options leave open from the settings
// file (which it only reads), runs the job with its log on out and errors on err, and gives
// the exit status: 0 when the job ran to its end, 1 when it ended by an error, 3 when a
// download ran to its end but credit lists or detail pages could not be read.
class CommandLineJob
{
public:
    CommandLineJob(const CliOptions& options, const QString& programPath, std::FILE* in,
                   std::FILE* out, std::FILE* err);

    int Run();

private:
    void ReadSettings();
    QString Password() const;
    // --account, else the settings' DxccAccount (which throws when it is no account number).
    int DxccAccount() const;
    int Download();
    int Reconcile(bool checkOnly);
    int Plan();
    int Progress();
    // The credit file, and with logbookToo the logbook, must exist.
    void CheckFiles(bool logbookToo) const;
    int Fail(const QString& message) const;

    CliOptions options;
    QString programPath;
    std::FILE* in;
    std::FILE* out;
    std::FILE* err;
};
