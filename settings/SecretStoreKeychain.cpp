#include "settings/SecretStore.h"

#include "settings/SessionBus.h"

#include <functional>
#include <memory>

#include <qt6keychain/keychain.h>

namespace {

const QString ServiceName = QStringLiteral("dxcc-credits");

struct JobResult
{
    SecretStore::WriteAnswer answer;
    QKeychain::Error error = QKeychain::NoError;
    QString text;
};

// Starts the job, which deletes itself when done. The job may finish after its caller stopped
// waiting; it then writes into the shared result only.
std::shared_ptr<JobResult> StartJob(QKeychain::Job* job,
                                    const std::function<QString(QKeychain::Job*)>& text = {})
{
    auto result = std::make_shared<JobResult>();
    QObject::connect(job, &QKeychain::Job::finished, [result, text](QKeychain::Job* done) {
        result->error = done->error();
        if (text)
            result->text = text(done);
        result->answer.Stored = result->error == QKeychain::NoError;
        result->answer.Answered = true;
    });
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->start();
    return result;
}

} // namespace

SecretStore::Status SecretStore::Read(QString& password) const
{
    if (!SessionBus::Present()) // the Secret Service is reached only through the session bus
        return Status::Unavailable;
    auto* job = new QKeychain::ReadPasswordJob(ServiceName);
    job->setKey(Key());
    const std::shared_ptr<JobResult> result = StartJob(job, [](QKeychain::Job* done) {
        return static_cast<QKeychain::ReadPasswordJob*>(done)->textData();
    });
    if (!Wait(result->answer, TimeoutMs))
        return Status::Unavailable;
    switch (result->error) {
    case QKeychain::NoError:
        password = result->text;
        return Status::Found;
    case QKeychain::EntryNotFound:
        return Status::NotFound;
    default:
        return Status::Unavailable;
    }
}

std::shared_ptr<const SecretStore::WriteAnswer>
SecretStore::StartWrite(const QString& password) const
{
    if (!SessionBus::Present())
        return std::make_shared<const WriteAnswer>(WriteAnswer{true, false});
    auto* job = new QKeychain::WritePasswordJob(ServiceName);
    job->setKey(Key());
    job->setTextData(password);
    const std::shared_ptr<JobResult> result = StartJob(job);
    // The answer lives as long as the result it belongs to.
    return std::shared_ptr<const WriteAnswer>(result, &result->answer);
}
