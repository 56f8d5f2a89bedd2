// The credit download: the login, the page loads, the credit lists and the QSO detail pages.
#include "app/TMainForm.h"

#include "adif/AdifFile.h"
#include "adif/AdifRecord.h"
#include "adif/CodePage.h"
#include "adif/CreditLinkList.h"
#include "adif/QsoDetailList.h"
#include "lotw/AwardIds.h"
#include "lotw/FormUrlEncode.h"
#include "lotw/HtmlDocument.h"
#include "lotw/LotwAddress.h"
#include "lotw/PageLoader.h"
#include "settings/IniFile.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QUrl>

#include <stdexcept>

namespace {

const QString Section = QStringLiteral("Settings");
constexpr int DefaultPageTimeoutSeconds = 60;
const char* const DefaultLotwBaseAddress = "https://lotw.arrl.org";
const char* const LoginPath = "/lotwuser/default";
const char* const CreditListPath =
    "/lotwuser/accountcredits?awg_id=DXCC&ac_acct=1&ac_view=allc&aw_id=";
const char* const CreditListPathEnd = "&ac_order=1";
// The loader's ready state that counts as loaded; LoadPage waits until it is reached.
constexpr int ReadyStateComplete = 4;

// A page that failed its test. When the load itself had failed, reason says why, for a log
// line of its own.
class PageCheckFailure : public std::runtime_error
{
public:
    PageCheckFailure(const QByteArray& message, const QString& reason)
        : std::runtime_error(FromAnsi(message).toStdString()), reason(reason)
    {
    }
    QString reason;
};

// The base address from the settings file, checked, without a trailing slash.
QString LotwBaseAddress(const QString& settingsPath)
{
    const QUrl base = CheckedLotwBaseAddress(
        IniReadString(settingsPath, Section, QStringLiteral("LotwBaseAddress"),
                      QString::fromLatin1(DefaultLotwBaseAddress)));
    QString text = base.toString();
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

HtmlElement PageBody(const IPageLoader& loader)
{
    const std::shared_ptr<HtmlDocument> document = loader.Document();
    // With no document loaded, a default-constructed element is returned.
    return document ? document->body() : HtmlElement();
}

void LogError(TMainForm& form, const QByteArray& prefix, const std::exception& error)
{
    form.Log(prefix + ToAnsi(QString::fromUtf8(error.what())));
    // Only a PageCheckFailure carries a reason; any other exception gives the one line.
    const auto* failure = dynamic_cast<const PageCheckFailure*>(&error);
    if (failure && !failure->reason.isEmpty())
        form.Log("    Reason: " + ToAnsi(failure->reason));
}

} // namespace

void TMainForm::CreateIe()
{
    int timeout = DefaultPageTimeoutSeconds;
    try {
        bool ok = false;
        // An empty, non-numeric, zero or negative PageTimeout keeps the 60-second default; " 90 "
        // gives 90 after trimming.
        const int configured =
            IniReadString(SettingsFilePath(), Section, QStringLiteral("PageTimeout"), {})
                .trimmed()
                .toInt(&ok);
        if (ok && configured > 0)
            timeout = configured;
    } catch (const std::exception&) {
        // An unreadable settings file is reported by LoadSettings, which reads it next.
    }
    Ie = std::make_unique<PageLoader>(timeout);
}

void TMainForm::DownloadCredits()
{
    Busy = true;
    // Clears Busy on every return and when an exception leaves the method, so the flag is not left
    // set after the download.
    struct BusyClear
    {
        bool& busy;
        ~BusyClear() { busy = false; }
    } busyClear{Busy};
    ProcessPending();

    AdifLines->clear();
    // The ADIF text starts with the header's end marker; each credit record is added after it.
    AdifLines->append("<EOH>");
    CreditLinks->Clear();
    ProgressBar1->setValue(0);
    RichEdit1->clear();
    Log("Logging in to LotW...");
    try {
        LoginToLotw();
    } catch (const std::exception& e) {
        LogError(*this, "  Login failed: ", e);
        return;
    }
    // While the login page loads, pending events run and one may clear Busy; the download then
    // ends here without saving.
    if (!Busy)
        return;

    Log("Logged in.");
    Log("\rDownloading credit lists");
    // Set when Busy was cleared during the credit lists; the detail pages and the save are then
    // skipped.
    bool aborted = false;
    for (int award = 0; award < int(AwardIds.size()); ++award) {
        if (!Busy) {
            aborted = true;
            break;
        }
        Log(QByteArray("  ") + AwardIds[award]);
        try {
            // A failed award list is logged and the next award is tried.
            ReadCreditList(award);
        } catch (const std::exception& e) {
            LogError(*this, "  Error: ", e);
        }
    }
    Log("\r" + QByteArray::number(CreditLinks->Count()) + " credits found.\r\r");
    // Neither an abort during the lists nor an empty result calls SaveAdifLines, so no ADIF file
    // is written.
    if (aborted || CreditLinks->Count() == 0)
        return;

    Log("Downloading QSO data...\r");
    const int count = CreditLinks->Count();
    ProgressBar1->setMaximum(count);
    ProgressBar1->setValue(0);
    // An abort here only breaks the loop, so the records read so far are still saved.
    for (int link = 0; link < count; ++link) {
        try {
            // Each detail page adds one ADIF record; a failed page is logged and skipped, and the
            // progress bar advances either way.
            ReadQsoDetail(link);
            Log("    " + QsoDetails->Value("Worked"));
        } catch (const std::exception& e) {
            LogError(*this, "  Error: ", e);
        }
        ProgressBar1->setValue(ProgressBar1->value() + 1);
        if (!Busy)
            break;
    }

    Log("\rSaving ADIF...");
    SaveAdifLines(*AdifLines, Edit3->text());
    Log("Done");
    ProgressBar1->setValue(0);
}

void TMainForm::LoginToLotw()
{
    const QByteArray body = "login=" + FormUrlEncode(ToAnsi(Edit1->text())) +
                            "&password=" + FormUrlEncode(ToAnsi(Edit2->text()));
    // The credentials are posted form-encoded; success is judged only from the text of the page
    // returned.
    LoadPage(LotwBaseAddress(SettingsFilePath()) + QLatin1String(LoginPath), &body);
    const QByteArray text = ToAnsi(PageBody(*Ie).innerText());
    // The wrong-password text is tested first, so that page gives its own message rather than the
    // generic failure.
    if (text.contains("Username/password incorrect"))
        throw PageCheckFailure("Username/password incorrect", Ie->FailureReason());
    if (!text.contains("Your QSOs"))
        throw PageCheckFailure("Page download failed", Ie->FailureReason());
}

void TMainForm::LoadPage(const QString& address, const QByteArray* postData)
{
    Ie->Navigate(QUrl(address), postData);
    // ProcessPending runs first on each pass, and the blocking wait is entered only if the page is
    // still loading, so a page finished meanwhile does not leave the loop waiting for an event.
    while (Ie->ReadyState() < ReadyStateComplete) {
        ProcessPending();
        // Sleep until the network or the user has something for us.
        if (Ie->ReadyState() < ReadyStateComplete)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void TMainForm::ReadCreditList(int awardIndex)
{
    LoadPage(LotwBaseAddress(SettingsFilePath()) + QLatin1String(CreditListPath) +
             QLatin1String(AwardIds.at(awardIndex)) + QLatin1String(CreditListPathEnd));
    const std::shared_ptr<HtmlDocument> document = Ie->Document();
    const HtmlElement table =
        document ? document->getElementById(QStringLiteral("creditsTable")) : HtmlElement();
    // Both tests must pass: the id must appear in the body's HTML and the element must be found.
    if (!ToAnsi(PageBody(*Ie).innerHTML()).contains("creditsTable") || table.isNull())
        throw PageCheckFailure("    Page download failed", Ie->FailureReason());

    const HtmlElementList anchors = table.getElementsByTagName(QStringLiteral("A"));
    const int count = anchors.length();
    for (int i = 0; i < count; ++i) {
        const HtmlElement anchor = anchors.item(i);
        // Only anchors whose HTML holds a bold tag are taken as credit links; the other anchors of
        // the table are ignored.
        if (anchor.innerHTML().contains(QLatin1String("<B>")))
            CreditLinks->Add(ToAnsi(anchor.href()));
    }
}

void TMainForm::ReadQsoDetail(int linkIndex)
{
    // An index outside the list throws std::out_of_range, which DownloadCredits logs like a failed
    // page.
    if (linkIndex < 0 || linkIndex >= CreditLinks->Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(linkIndex) + ")");
    const QByteArray link = CreditLinks->At(linkIndex);
    LoadPage(FromAnsi(link));
    const HtmlElement body = PageBody(*Ie);
    const HtmlElementList rows = body.getElementsByTagName(QStringLiteral("TR"));
    const QByteArray failure = "   Page download failed. URL: " + link;
    if (!ToAnsi(body.innerHTML()).contains("Worked Station"))
        throw PageCheckFailure(failure, Ie->FailureReason());

    // Finds the first row whose whole text is exactly "Worked Station"; the detail rows follow it.
    int heading = 0;
    while (heading < rows.length() &&
           rows.item(heading).innerText() != QLatin1String("Worked Station"))
        ++heading;
    // The text can appear in the body without any row being exactly it, so a missing heading row
    // fails too.
    if (heading == rows.length())
        throw PageCheckFailure(failure, Ie->FailureReason());

    // Cleared only once the page has passed both checks, so a failed page leaves the previous
    // details as they were.
    QsoDetails->Clear();
    const int count = rows.length();
    for (int i = heading + 1; i < count; ++i) {
        const HtmlElementList cells = rows.item(i).getElementsByTagName(QStringLiteral("TD"));
        // Only three-cell rows count: the first cell gives the name, the third the value, and the
        // middle one is skipped.
        if (cells.length() == 3)
            QsoDetails->SetValue(ToAnsi(cells.item(0).innerText()),
                                 ToAnsi(cells.item(2).innerText()));
    }
    AddCreditRecord(*QsoDetails, *AdifLines);
}
