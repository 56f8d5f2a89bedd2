/*
 * Runs the sample server as a child process with the fixed accounts, learns the port it picked
 * from its first output line, and reads back the request log it writes into a temporary folder; a
 * server still running at destruction is killed.
 */
#include "SampleServerProcess.h"

#include <QFile>

SampleServerProcess::~SampleServerProcess()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

QStringList SampleServerProcess::AccountArguments()
{
    return {"--user",     "K1ABC",    "--password", "s3cret pass&word", "--user",     "K2XYZ",
            "--password", "other~pw", "--user",     "K3EMPTY",          "--password", "empty"};
}

QString SampleServerProcess::Start(const QStringList& extraArguments, DataSet data)
{
    QStringList arguments = AccountArguments();
    // Port 0 lets the server pick a free port, which it then reports.
    arguments << "--port"
              << "0"
              << "--request-log" << dir.filePath("requests.log");
    arguments << extraArguments;
    if (data == DataSet::Test)
        arguments << QStringLiteral(DXCC_TEST_DATA "/download/credits.txt");
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral(DXCC_TOOLS_DIR "/lotw-sample-server/lotw-sample-server"),
                  arguments);
    if (!process.waitForStarted(10000))
        return "the sample server did not start: " + process.errorString();
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(10000))
            return "the sample server did not report its port: " +
                   QString::fromUtf8(process.readAllStandardError());
    }
    const QByteArray line = process.readLine().trimmed();
    if (!line.startsWith("listening on "))
        return "unexpected output of the sample server: " + QString::fromUtf8(line);
    // The prefix "listening on " is 13 characters, so "listening on 40123" gives 40123; text that
    // is not a number gives 0, which is reported as failure.
    port = line.mid(13).toUShort();
    return port ? QString() : "no port in: " + QString::fromUtf8(line);
}

QString SampleServerProcess::BaseAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

QByteArrayList SampleServerProcess::Requests() const
{
    QFile log(dir.filePath("requests.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QByteArrayList lines = log.readAll().split('\n');
    // A final newline leaves an empty last element, which is dropped here.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
