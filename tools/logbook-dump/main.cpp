// logbook-dump FILE [TABLE]: prints a table (by default QSOs) of a Jet database as CSV.

#include "TableCsv.h"

#include "logbook/JetTableReader.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

// Exits with 2 on a usage error, 1 when reading or writing fails, and 0 otherwise.
int main(int argc, char** argv)
{
    // app.arguments() needs the application object.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "Usage: logbook-dump FILE [TABLE]\n");
        return 2;
    }
    try {
        JetTableReader reader(args[1], args.size() > 2 ? args[2] : QStringLiteral("QSOs"));
        // The result of each fwrite is not checked; write errors are caught once at the end by
        // fflush and ferror.
        TableCsv::Write(reader, [](const QByteArray& piece) {
            std::fwrite(piece.constData(), 1, size_t(piece.size()), stdout);
        });
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::fprintf(stderr, "logbook-dump: cannot write the output\n");
            return 1;
        }
    } catch (const std::exception& e) {
        // Errors from opening the table or from reading any row end here with the reader's
        // message.
        std::fprintf(stderr, "logbook-dump: %s\n", e.what());
        return 1;
    }
    return 0;
}
