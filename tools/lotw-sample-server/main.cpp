// lotw-sample-server: a stand-in for the LoTW web site, for tests and demonstrations.
#include "CreditDataSet.h"
#include "Misbehaviour.h"
#include "SampleServer.h"
#include "ServerOptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <stdexcept>

namespace {

// The help text, printed alone for --help or -h and, after the error message, on any failure in
// main, so each option that ParseArguments accepts should also be described here.
const char* const Usage =
    "Usage: lotw-sample-server [options] [DATA-FILE]\n"
    "Serves the credits of DATA-FILE (the built-in sample set when none is given) on 127.0.0.1;\n"
    "its sections [CALL] and [CALL N] hold the credits of DXCC accounts 1 and N of CALL.\n"
    "  --port N                       port to listen on; 0 (default) picks a free one\n"
    "  --user NAME --password TEXT    an account that may log in (repeat for more)\n"
    "  --generate N                   N made-up credits for the first account, no DATA-FILE\n"
    "  --request-log FILE             write every request received to FILE\n"
    "  --slow-page PART SECONDS       answer requests whose path and query hold PART late\n"
    "  --fail-500 PART                answer them with \"500 Internal Server Error\"\n"
    "  --drop PART                    close their connection without an answer\n"
    "  --redirect PART                redirect them to the login form\n"
    "  --blank-page PART              answer them with a page that has none of the expected texts\n"
    "  --no-heading PART              detail pages without the \"Worked Station\" heading row\n"
    "  --no-table AWARD_ID            that award's credit list has no credits table\n"
    "  --bad-table AWARD_ID           that list names \"creditsTable\" but no element has the id\n"
    "  --refuse PART STATUS COUNT     refuse the first COUNT requests holding PART with STATUS\n"
    "                                 (429, 502, 503 with the \"Page Request Limit!\" page, 504)\n"
    "  --refuse-nth N STATUS COUNT    refuse the N-th request, and the next ones for the same\n"
    "                                 page, COUNT times in all\n"
    "  --reset PART COUNT             reset the connection of the first COUNT requests holding\n"
    "                                 PART without an answer\n"
    "  --retry-after SECONDS          send Retry-After: SECONDS with every refusal\n"
    "  --maintenance PART             answer with a 503 maintenance page\n"
    "  --close                        close each connection after its answer (as HTTP/1.0)\n"
    "  --misbehave KIND PART          answer requests holding PART badly; KIND is one of\n"
    "                                 cut-length (closed short of its Content-Length, before\n"
    "                                 the QSL row), cut-chunk (closed inside a chunk),\n"
    "                                 error-status (500 with the good page), reason-control\n"
    "                                 (500 whose reason phrase holds ESC and BEL), endless (no\n"
    "                                 length, a body that does not end), huge-length\n"
    "                                 (Content-Length 10^15), folded-headers (a header line\n"
    "                                 folded on and on), trickle (a byte every 0.5 s),\n"
    "                                 interim-flood (1000 \"100 Continue\" first), huge-cookie\n"
    "                                 (a 6 KiB cookie; a request that sends it back gets 431),\n"
    "                                 redirect-away (307 to the other server, same path),\n"
    "                                 links-away (two credits linked on the other server),\n"
    "                                 base-away (a <base href> of the other server), deep\n"
    "                                 (100,000 nested tables), line-breaks (a <br> and line\n"
    "                                 ends inside W1AW's values); endless answers stop after\n"
    "                                 64 MiB\n"
    "  --other-server URL             the server the misbehaviours point to\n"
    "Every request that arrives while another is still being answered is logged as a line\n"
    "\"OVERLAP\" followed by the request, in the request log.\n"
    "Prints \"listening on PORT\" once it accepts connections.\n";

// The parsed command line: the options handed on to the server, plus the port, the generate count
// and the data file, which only main and LoadData use.
struct Arguments
{
    ServerOptions Options;
    quint16 Port = 0;
    // -1 means --generate was not given; any value from 0 counts as given, so even --generate 0
    // excludes a DATA-FILE and makes the first account's data made up.
    int Generate = -1;
    QString DataFile;
};

// Walks the arguments from index 1, skipping the program name; options that take values advance i
// inside the lambdas. Every mistake is thrown as std::runtime_error for main to report. Users and
// passwords are gathered separately and paired by position after the loop.
Arguments ParseArguments(const QStringList& args)
{
    Arguments parsed;
    QByteArrayList users, passwords;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Consumes the next argument as this option's value; an option given last, with nothing
        // after it, is an error naming the option.
        const auto value = [&]() -> QByteArray {
            if (i + 1 >= args.size())
                throw std::runtime_error(arg.toStdString() + " needs a value");
            return args[++i].toUtf8();
        };
        // Parses the next argument as a number within an inclusive range, and the message shows
        // the bounds as whole numbers. Callers truncate the result with int(), so "--port 80.7"
        // passes the check and listens on 80.
        const auto number = [&](double low, double high) {
            bool ok = false;
            const double n = value().toDouble(&ok);
            if (!ok || n < low || n > high)
                throw std::runtime_error(arg.toStdString() + " needs a number from " +
                                         std::to_string(int(low)) + " to " +
                                         std::to_string(int(high)));
            return n;
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            // Leaves at once with status 0, before later arguments or the account rule are
            // checked.
            std::exit(0);
        } else if (arg == "--port") {
            parsed.Port = quint16(number(0, 65535));
        } else if (arg == "--user") {
            users << value();
        } else if (arg == "--password") {
            passwords << value();
        } else if (arg == "--generate") {
            parsed.Generate = int(number(0, 1000000));
        } else if (arg == "--request-log") {
            parsed.Options.RequestLogPath = QString::fromUtf8(value());
        } else if (arg == "--slow-page") {
            const QByteArray part = value();
            // The part is read into its own variable first, so the two values are consumed in the
            // order PART SECONDS.
            parsed.Options.SlowPages.append({part, number(0, 3600)});
        } else if (arg == "--fail-500") {
            parsed.Options.Fail500 << value();
        } else if (arg == "--drop") {
            parsed.Options.Drop << value();
        } else if (arg == "--redirect") {
            parsed.Options.Redirect << value();
        } else if (arg == "--blank-page") {
            parsed.Options.BlankPage << value();
        } else if (arg == "--no-heading") {
            parsed.Options.NoHeading << value();
        } else if (arg == "--no-table") {
            parsed.Options.NoTable << value();
        } else if (arg == "--bad-table") {
            parsed.Options.BadTable << value();
        } else if (arg == "--refuse" || arg == "--refuse-nth") {
            ServerOptions::Refusal refusal;
            if (arg == "--refuse")
                refusal.Part = value();
            else
                refusal.Nth = int(number(1, 1000000));
            // The range admits codes such as 450 or 500 and the next line narrows it to the four
            // allowed ones. For example, "--refuse x 500 1" passes this range check but throws
            // there.
            refusal.Status = int(number(429, 504));
            if (refusal.Status != 429 && (refusal.Status < 502 || refusal.Status > 504))
                throw std::runtime_error(arg.toStdString() + " takes 429, 502, 503 or 504");
            refusal.Count = int(number(1, 1000000));
            parsed.Options.Refusals.append(refusal);
        } else if (arg == "--reset") {
            ServerOptions::Refusal refusal;
            refusal.Part = value();
            // Status 0 marks a refusal that resets the connection instead of answering with a
            // status code.
            refusal.Status = 0;
            refusal.Count = int(number(1, 1000000));
            parsed.Options.Refusals.append(refusal);
        } else if (arg == "--retry-after") {
            parsed.Options.RetryAfterSeconds = int(number(0, 100000));
        } else if (arg == "--maintenance") {
            parsed.Options.Maintenance << value();
        } else if (arg == "--misbehave") {
            const QByteArray kind = value();
            // The kind is checked before its PART is consumed, so an unknown kind is reported as
            // such rather than as a missing value.
            if (!Misbehaviour::Known(kind))
                throw std::runtime_error("unknown misbehaviour " + kind.toStdString());
            parsed.Options.Misbehaviours.append({kind, value()});
        } else if (arg == "--other-server") {
            parsed.Options.OtherServer = value();
        } else if (arg == "--close") {
            parsed.Options.CloseEachConnection = true;
        } else if (arg.startsWith("-") || !parsed.DataFile.isEmpty()) {
            throw std::runtime_error("unexpected argument " + arg.toStdString());
        } else {
            parsed.DataFile = arg;
        }
    }
    // At least one account is required. Pairing is by order, not by adjacency: "--user A --user B
    // --password x --password y" gives A/x and B/y.
    if (users.isEmpty() || users.size() != passwords.size())
        throw std::runtime_error("give each account as --user NAME --password TEXT");
    for (qsizetype i = 0; i < users.size(); ++i)
        parsed.Options.Accounts.append({users[i], passwords[i]});
    // Checked after the loop, so the two are refused whichever order they came in.
    if (parsed.Generate >= 0 && !parsed.DataFile.isEmpty())
        throw std::runtime_error("--generate and a DATA-FILE exclude each other");
    return parsed;
}

// Generated credits go to the first account's user name, which exists because ParseArguments
// requires at least one account. Without a data file, the built-in Qt resource is read instead.
CreditDataSet LoadData(const Arguments& args)
{
    if (args.Generate >= 0)
        return CreditDataSet::Generate(args.Options.Accounts.first().first, args.Generate);
    const QString path =
        args.DataFile.isEmpty() ? QStringLiteral(":/sample-credits.txt") : args.DataFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    // A parse error is rethrown with the file's path in front, so the message shows which file was
    // bad.
    try {
        return CreditDataSet::Parse(file.readAll());
    } catch (const std::exception& e) {
        throw std::runtime_error(path.toStdString() + ", " + e.what());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        // Argument and data errors throw before the server exists. The server is built from the
        // loaded data, and its options are copied in.
        const Arguments args = ParseArguments(app.arguments());
        SampleServer server(LoadData(args), args.Options);
        // Throws when the port cannot be had or the request log cannot be opened, which also ends
        // up in the catch below.
        server.Listen(args.Port);
        // Printed only after Listen succeeded, and with Port(), so --port 0 reports the free port
        // that was actually picked. The flush makes the line reach a process reading a pipe at
        // once, instead of waiting in the stdout buffer.
        std::printf("listening on %u\n", unsigned(server.Port()));
        std::fflush(stdout);
        return app.exec();
    } catch (const std::exception& e) {
        // Every error, including a bad argument, prints the message and then the full usage, and
        // exits with status 2.
        std::fprintf(stderr, "lotw-sample-server: %s\n%s", e.what(), Usage);
        return 2;
    }
}
