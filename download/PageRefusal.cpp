/*
 * Decides whether a loaded page is a refusal that is worth retrying, and how long to wait first.
 * PageRefusal returns the reason for a refusal (lost connection, the request-limit text, or status
 * 429, 502, 503 or 504 on a page that is not a maintenance page) and an empty text otherwise.
 * RetryWaitSeconds turns the count of refusals into seconds.
 */
#include "download/PageRefusal.h"

#include "lotw/HtmlDocument.h"
#include "lotw/IPageLoader.h"

#include <array>

namespace {

constexpr std::array<int, 4> Waits = {5, 15, 45, 120};
constexpr int LongestRetryAfter = 300;
const QString RequestLimit = QStringLiteral("Page Request Limit!");

bool IsRefusalStatus(int status)
{
    return status == 429 || status == 502 || status == 503 || status == 504;
}

} // namespace

QString MaintenanceTitle(const IPageLoader& loader)
{
    // Only a 503 with a parsed document can be taken as a maintenance page.
    if (loader.LastOutcome().HttpStatus != 503 || !loader.Document())
        return {};
    const HtmlElementList titles = loader.Document()->getElementsByTagName(QStringLiteral("TITLE"));
    const QString title = titles.length() > 0 ? titles.item(0).innerText().trimmed() : QString();
    return title.contains(QLatin1String("maintenance"), Qt::CaseInsensitive) ? title : QString();
}

QByteArray PageRefusal(const IPageLoader& loader)
{
    const IPageLoader::Outcome outcome = loader.LastOutcome();
    if (outcome.ConnectionLost)
        return loader.FailureReason().toUtf8();
    // Other error statuses, such as 404, are not refusals.
    if (outcome.HttpStatus >= 400 && !IsRefusalStatus(outcome.HttpStatus))
        return {};
    const std::shared_ptr<HtmlDocument> document = loader.Document();
    const HtmlElement body = document ? document->body() : HtmlElement();
    // Rendering the text costs more than the rest of a page's checks; most pages hold no "!".
    if (body.textNodesHold(RequestLimit.back()) && body.innerText().contains(RequestLimit))
        return RequestLimit.toLatin1();
    // A maintenance page is not retried.
    if (!IsRefusalStatus(outcome.HttpStatus) || !MaintenanceTitle(loader).isEmpty())
        return {};
    return loader.FailureReason().toUtf8();
}

int RetryWaitSeconds(int refusals, int retryAfterSeconds)
{
    // Only refusals 1 to 4 have a wait; -1 ends the retries.
    if (refusals < 1 || refusals > int(Waits.size()))
        return -1;
    // A given wait of 0 to 300 seconds is used as it is; for refusal 2 with 600, the table gives
    // 15.
    if (retryAfterSeconds >= 0 && retryAfterSeconds <= LongestRetryAfter)
        return retryAfterSeconds;
    return Waits[size_t(refusals - 1)];
}
