/*
 * Turns the program's arguments into CliOptions for one job run without a window, or into a text
 * and an exit status that end the run. The constructor declares every option on a
 * QCommandLineParser, then checks in a fixed order: parse errors, help, version, the command's
 * count of words, its name, the option values, its numbers, and which options the command allows.
 * The first failing check calls Refuse, which records status 2 and a one-line message, and then
 * returns. Only a run past every check stores the options.
 */
#include "cli/CommandLine.h"

#include "download/DownloadSettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// These are the only dash words that still mean a run without a window; any other leading option
// opens the window.
const QStringList HelpOrVersion = {QStringLiteral("-h"), QStringLiteral("--help"),
                                   QStringLiteral("--help-all"), QStringLiteral("-v"),
                                   QStringLiteral("--version")};

} // namespace

bool CommandLine::WantsCommandLine(const QStringList& arguments)
{
    // Only the program name was given: there is no command, so the window opens.
    if (arguments.size() < 2)
        return false;
    const QString& first = arguments.at(1);
    // Only the first word after the program decides. "verify --full" and an unknown word like
    // "foo" give the command line, and "foo" is refused later with status 2. "--full verify" opens
    // the window.
    return !first.startsWith(u'-') || HelpOrVersion.contains(first);
}

bool CommandLine::ReadNumbers(const QStringList& words, CliOptions& parsed)
{
    bool ok = false;
    // LINE is always the second word; a failed conversion or a value below 1 refuses, e.g. "0" or
    // "12a".
    parsed.creditLine = words.at(1).toLongLong(&ok);
    if (!ok || parsed.creditLine < 1) {
        Refuse(QStringLiteral("Not a line number: %1").arg(words.at(1)));
        return false;
    }
    // Only link has a third word, the QSO number; unlink stops after LINE.
    if (words.size() > 2) {
        parsed.qsoNumber = words.at(2).toLongLong(&ok);
        if (!ok || parsed.qsoNumber < 1) {
            Refuse(QStringLiteral("Not a QSO number: %1").arg(words.at(2)));
            return false;
        }
    }
    return true;
}

void CommandLine::Refuse(const QString& message)
{
    // Each caller returns right after this call, so the first refusal is the one reported.
    exitStatus = 2;
    output = message;
}

CommandLine::CommandLine(const QStringList& arguments, const QString& defaultSettingsPath)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Downloads DXCC credits from LoTW into an ADIF file, and checks (verify) or marks (write) "
        "them in a DXKeeper logbook. Without a command it opens the window.\n"
        "Exit status: 0 when the job ran to its end, 1 when it ended by an error, 2 for wrong "
        "usage, 3 when a download ran to its end but credit lists or detail pages could not be "
        "read (the credit file holds what was read; run download again)."));
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral("download, verify, write, plan (the confirmed QSOs no credit "
                       "matches that would add credits), progress (the DXCC matrix of every "
                       "entity by band and mode, as a page and CSV), link LINE "
                       "QSO_NUMBER "
                       "(the credit on that line of the credit file to "
                       "that QSO of the logbook), unlink LINE, unmarks (the QSOs marked as "
                       "credited whose mark the next write takes back), or unmark [--undo] "
                       "QSO_NUMBER"));
    const QCommandLineOption settings(
        QStringLiteral("settings"),
        QStringLiteral("The settings file (default: the one the window uses, %1).")
            .arg(defaultSettingsPath),
        QStringLiteral("FILE"));
    const QCommandLineOption creditFile(
        QStringLiteral("credit-file"),
        QStringLiteral("The ADIF credit file (default: the DXCC account's of the settings, "
                       "AdifFile for account 1)."),
        QStringLiteral("PATH"));
    const QCommandLineOption logbook(
        QStringLiteral("logbook"),
        QStringLiteral("The DXKeeper logbook (default: LogbookFile of the settings)."),
        QStringLiteral("PATH"));
    const QCommandLineOption user(
        QStringLiteral("user"),
        QStringLiteral("The LoTW user name (default: Call of the settings)."),
        QStringLiteral("NAME"));
    const QCommandLineOption account(
        QStringLiteral("account"),
        QStringLiteral("The DXCC account of the LoTW user (default: DxccAccount of the "
                       "settings, else 1): download reads its credit lists, and without "
                       "--credit-file every command takes its credit file."),
        QStringLiteral("N"));
    const QCommandLineOption passwordStdin(
        QStringLiteral("password-stdin"),
        QStringLiteral("Read the LoTW password from the first line of standard input (default: "
                       "the secret storage entry of the settings file)."));
    const QCommandLineOption full(
        QStringLiteral("full"),
        QStringLiteral("Load every detail page again, also those a download read before."));
    const QCommandLineOption noReport(
        QStringLiteral("no-report"),
        QStringLiteral("Verify and write: leave out the report of the credits that need a look "
                       "(<credit file>-mismatches.csv)."));
    const QCommandLineOption noLinks(
        QStringLiteral("no-links"),
        QStringLiteral("Verify, write, plan and progress: leave out the credits linked by hand "
                       "(<credit file>-links.csv)."));
    const QCommandLineOption undo(
        QStringLiteral("undo"),
        QStringLiteral("Unmark: the QSO is no longer to be unmarked at the next write."));
    parser.addOptions(
        {settings, creditFile, logbook, user, account, passwordStdin, full, noReport, noLinks});
    parser.addOption(undo);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();

    // Unlike process, parse neither prints nor exits, so unknown options also end as a refusal
    // with the parser's own message.
    if (!parser.parse(arguments)) {
        Refuse(parser.errorText());
        return;
    }
    // Help is checked before the command, so "verify --help" prints the help text with status 0
    // and no job runs.
    if (parser.isSet(help)) {
        output = parser.helpText();
        return;
    }
    if (parser.isSet(version)) {
        output = QCoreApplication::applicationName() + u' ' +
                 QCoreApplication::applicationVersion() + u'\n';
        return;
    }
    const QStringList words = parser.positionalArguments();
    if (words.isEmpty()) {
        Refuse(QStringLiteral("No command given: download, verify, write, plan, progress, link, "
                              "unlink, unmarks or unmark."));
        return;
    }
    const QString& command = words.first();
    // This counts the positional words the command takes, itself included; any other name, known
    // or not, takes one.
    const qsizetype wordsWanted = command == QLatin1String("link")     ? 3
                                  : command == QLatin1String("unlink") ? 2
                                  : command == QLatin1String("unmark") ? 2
                                                                       : 1;
    // Too many words is checked first. "foo bar" reports "Unexpected argument: bar" rather than an
    // unknown command, and "unlink 5 7" reports 7.
    if (words.size() > wordsWanted) {
        Refuse(QStringLiteral("Unexpected argument: %1").arg(words.at(wordsWanted)));
        return;
    }
    if (words.size() < wordsWanted) {
        // Only link wants three words; of the two-word commands, unmark needs a QSO number and
        // unlink a line.
        Refuse(wordsWanted == 3                       ? QStringLiteral("link needs LINE and QSO_NUMBER.")
               : command == QLatin1String("unmark") ? QStringLiteral("unmark needs QSO_NUMBER.")
                                                    : QStringLiteral("unlink needs LINE."));
        return;
    }

    // Each recognised name sets its job; the word count was already checked against the same
    // names.
    CliOptions parsed;
    if (command == QLatin1String("download"))
        parsed.job = CliOptions::Job::Download;
    else if (command == QLatin1String("verify"))
        parsed.job = CliOptions::Job::Verify;
    else if (command == QLatin1String("write"))
        parsed.job = CliOptions::Job::Write;
    else if (command == QLatin1String("plan"))
        parsed.job = CliOptions::Job::Plan;
    else if (command == QLatin1String("progress"))
        parsed.job = CliOptions::Job::Progress;
    else if (command == QLatin1String("link"))
        parsed.job = CliOptions::Job::Link;
    else if (command == QLatin1String("unlink"))
        parsed.job = CliOptions::Job::Unlink;
    else if (command == QLatin1String("unmarks"))
        parsed.job = CliOptions::Job::Unmarks;
    else if (command == QLatin1String("unmark"))
        parsed.job = CliOptions::Job::Unmark;
    else {
        Refuse(QStringLiteral("Unknown command: %1").arg(command));
        return;
    }
    parsed.settingsGiven = parser.isSet(settings);
    // Without --settings the window's file is used; settingsGiven lets the job insist that only a
    // named file must exist.
    parsed.settingsPath = parsed.settingsGiven ? parser.value(settings) : defaultSettingsPath;
    parsed.creditFile = parser.value(creditFile);
    parsed.logbook = parser.value(logbook);
    parsed.user = parser.value(user);
    if (parser.isSet(account)) {
        // A result of 0 is taken as not a number and refuses; without --account, dxccAccount stays
        // 0 so the settings decide.
        parsed.dxccAccount = ParseDxccAccount(parser.value(account));
        if (parsed.dxccAccount == 0) {
            Refuse(QStringLiteral("Not a DXCC account number: %1").arg(parser.value(account)));
            return;
        }
    }
    parsed.passwordStdin = parser.isSet(passwordStdin);
    parsed.everyPage = parser.isSet(full);
    parsed.noReport = parser.isSet(noReport);
    parsed.noLinks = parser.isSet(noLinks);
    parsed.undo = parser.isSet(undo);
    // unmark's second word is a QSO number, not a line, so ReadNumbers, which reads it as LINE, is
    // left to link and unlink, the only other commands with more than one word.
    if (parsed.job == CliOptions::Job::Unmark) {
        bool ok = false;
        parsed.qsoNumber = words.at(1).toLongLong(&ok);
        if (!ok || parsed.qsoNumber < 1) {
            Refuse(QStringLiteral("Not a QSO number: %1").arg(words.at(1)));
            return;
        }
    } else if (wordsWanted > 1 && !ReadNumbers(words, parsed)) {
        return;
    }
    // Options that belong to one command are checked after the numbers, so a bad number is
    // reported before a misplaced option.
    if (parsed.job != CliOptions::Job::Unmark && parsed.undo) {
        Refuse(QStringLiteral("--undo is only for unmark."));
        return;
    }
    if (parsed.job != CliOptions::Job::Download && parsed.passwordStdin) {
        Refuse(QStringLiteral("--password-stdin is only for download."));
        return;
    }
    // Here --no-report is refused only for plan and progress; --no-links is accepted with every
    // command.
    if ((parsed.job == CliOptions::Job::Plan || parsed.job == CliOptions::Job::Progress) &&
        parsed.noReport) {
        Refuse(QStringLiteral("--no-report is only for verify and write."));
        return;
    }
    if (parsed.job != CliOptions::Job::Download && parsed.everyPage) {
        Refuse(QStringLiteral("--full is only for download."));
        return;
    }
    // This is reached only when no check refused, so Options() holding a value means exit status 0
    // and empty output.
    options = parsed;
}
