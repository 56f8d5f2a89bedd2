#pragma once

#include <QByteArrayList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The sample LoTW server, run as a child process on a free loopback port for one test.
class SampleServerProcess
{
public:
    // The made-up accounts every test server knows, with the passwords they log in with.
    static QStringList AccountArguments();

    ~SampleServerProcess();

    enum class DataSet
    {
        Test,
        BuiltInSample
    };

    // Starts the server with the accounts, the data set and the extra arguments, and waits
    // until it listens. Returns an empty text, or what went wrong.
    QString Start(const QStringList& extraArguments, DataSet data = DataSet::Test);
    QString BaseAddress() const; // "http://127.0.0.1:PORT"
    // The requests received so far, one line each: method, target, session account (or "-"),
    // Content-Type (or "-") and the body, separated by tabs.
    QByteArrayList Requests() const;

private:
    QProcess process;
    QTemporaryDir dir;
    quint16 port = 0;
};
