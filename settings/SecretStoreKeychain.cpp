#include "settings/SecretStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <functional>
#include <memory>

#include <qt6keychain/keychain.h>

namespace {

const QString ServiceName = QStringLiteral("dxcc-credits");

struct JobResult
{
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString text;
};

// Starts the job (which deletes itself when done) and waits for it up to the time limit. On a
// time-out the job may still finish later; it then writes into the shared result only.
JobResult RunJob(QKeychain::Job* job, const std::function<QString(QKeychain::Job*)>& text = {})
{
    auto result = std::make_shared<JobResult>();
    QObject::connect(job, &QKeychain::Job::finished, [result, text](QKeychain::Job* done) {
        result->finished = true;
        result->error = done->error();
        if (text)
            result->text = text(done);
    });
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->start();
    QTimer wakeUp; // brings the wait below back to look at the deadline
    wakeUp.start(200);
    const QDeadlineTimer deadline(SecretStore::TimeoutMs);
    while (!result->finished && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return *result;
}

} // namespace

SecretStore::Status SecretStore::Read(QString& password) const
{
    auto* job = new QKeychain::ReadPasswordJob(ServiceName);
    job->setKey(key);
    const JobResult result = RunJob(job, [](QKeychain::Job* done) {
        return static_cast<QKeychain::ReadPasswordJob*>(done)->textData();
    });
    if (!result.finished)
        return Status::Unavailable;
    switch (result.error) {
    case QKeychain::NoError:
        password = result.text;
        return Status::Found;
    case QKeychain::EntryNotFound:
        return Status::NotFound;
    default:
        return Status::Unavailable;
    }
}

bool SecretStore::Write(const QString& password) const
{
    auto* job = new QKeychain::WritePasswordJob(ServiceName);
    job->setKey(key);
    job->setTextData(password);
    const JobResult result = RunJob(job);
    return result.finished && result.error == QKeychain::NoError;
}
