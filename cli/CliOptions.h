#pragma once

#include <QString>

// What the command line asks for, after parsing; empty texts take the settings' values.
struct CliOptions
{
    enum class Job
    {
        Download,
        Verify,
        Write,
        Plan,  // what to submit: the confirmed QSOs that would add credits
        Progress, // the DXCC progress matrix, its page and CSV
        Link,  // a credit to a QSO by hand
        Unlink,  // a credit's link made by hand
        Unmarks, // the QSOs whose credit mark the next Write takes back
        Unmark   // one more of them (or, with undo, one less)
    };
    Job job = Job::Download;
    QString settingsPath;
    bool settingsGiven = false; // --settings named the file: it must exist
    QString creditFile;
    QString logbook;
    QString user;
    int dxccAccount = 0; // --account (also picks the credit file); 0: DxccAccount of the settings
    bool passwordStdin = false;
    bool everyPage = false;   // --full: every detail page again, also those read before
    bool noReport = false;    // verify and write without the report of the credits that need a look
    bool noLinks = false;     // verify and write without the credits linked by hand
    qsizetype creditLine = 0; // link and unlink: the credit's line in the credit file
    qint64 qsoNumber = 0;     // link and unmark: the QSO's number in the logbook
    bool undo = false;        // unmark --undo: the QSO is no longer to be unmarked
};
