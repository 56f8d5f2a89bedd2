/*
 * Builds every page as one HTML byte string. Escape quotes text, Frame wraps content in the menu
 * table that the login form and the logged-in pages share, and Row and Heading make the three-cell
 * rows of a detail page. Message makes a bare page without the frame, used for errors and the
 * request limit.
 */
#include "SamplePages.h"

namespace SamplePages {
namespace {

// Escapes &, <, > and the double quote; the single quote and every other byte pass through
// unchanged, so the output fits element text and double-quoted attributes.
QByteArray Escape(const QByteArray& text)
{
    QByteArray out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QByteArray Frame(const QByteArray& title, const QByteArray& content, bool loggedIn)
{
    QByteArray menu = "<a href=\"/lotwuser/default\"><b>Home</b></a>";
    // Only logged-in pages carry the links to the QSO list, the account and logout, so a reader
    // meets extra links on them.
    if (loggedIn)
        menu += "<br><a href=\"/lotwuser/qsos\">Your QSOs</a>"
                "<br><a href=\"/lotwuser/awardaccount\">Your Account</a>"
                "<br><a href=\"/lotwuser/logout\"><b>Log off</b></a>";
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + Escape(title) +
           "</title></head>\n<body>\n<table class=\"frame\" width=\"100%\">\n"
           "<tr><td class=\"menu\">" +
           menu + "</td>\n<td class=\"content\"><h2>" + Escape(title) + "</h2>\n" + content +
           "</td></tr>\n"
           "<tr><td colspan=\"2\" class=\"footer\">Sample LoTW server</td></tr>\n</table>\n"
           "</body></html>\n";
}

QByteArray Row(const QByteArray& label, const QByteArray& value)
{
    // The middle &nbsp; cell sits between label and value, so a reader must take the third cell as
    // the value.
    return "<tr><td class=\"label\">" + Escape(label) + "</td><td>&nbsp;</td><td>" + Escape(value) +
           "</td></tr>\n";
}

QByteArray Heading(const QByteArray& text)
{
    return "<tr><th colspan=\"3\">" + Escape(text) + "</th></tr>\n";
}

bool HasTime(const QByteArray& dateTime)
{
    // A full "YYYY-MM-DD hh:mm:ss" is 19 bytes and a date alone is 10, so more than 10 bytes means
    // a time is present.
    return dateTime.size() > 10;
}

} // namespace

QByteArray LoginForm(const QByteArray& message)
{
    QByteArray content;
    if (!message.isEmpty())
        content += "<p class=\"error\"><b>" + Escape(message) + "</b></p>\n";
    content += "<p>Log in to see Your QSOs and your award credits.</p>\n"
               "<form method=\"post\" action=\"/lotwuser/default\">\n"
               "<table><tr><td>Username</td><td><input type=\"text\" name=\"login\"></td></tr>\n"
               "<tr><td>Password</td><td><input type=\"password\" name=\"password\"></td></tr>\n"
               "</table><input type=\"submit\" value=\"Log On\"></form>\n";
    return Frame("Logbook of The World", content, false);
}

QByteArray LoggedIn(const QByteArray& account)
{
    return Frame("Logbook of The World",
                 "<p>Welcome, " + Escape(account) +
                     ". Choose Your QSOs or Your Account from the menu.</p>\n",
                 true);
}

QByteArray DetailLink(const QByteArray& awardId, const QByteArray& id)
{
    // The Challenge list spells its links in capitals, so a client meets the same QSO under
    // two spellings.
    if (awardId == "DXCC-CHAL")
        return "QSODetail?QSO=" + id;
    return "qsodetail?qso=" + id;
}

QByteArray CreditList(const QByteArray& awardId, const QList<SampleCredit>& credits, TableForm form)
{
    QByteArray content = "<p>Award: <b>" + Escape(awardId) + "</b></p>\n";
    // The Missing form names the award but has no table, no rows and no count.
    if (form == TableForm::Missing)
        return Frame("Account Credits", content + "<p>The credit list is not available.</p>\n",
                     true);
    QByteArray rows = "<tr><th>Call</th><th>Date</th><th>Band</th><th>Mode</th><th>Entity</th>"
                      "<th>Status</th></tr>\n";
    int credited = 0;
    for (const SampleCredit& credit : credits) {
        // Only QSOs that list this award id appear, so a QSO with an empty Awards list is left out
        // of every credit list.
        if (!credit.Awards.contains(awardId))
            continue;
        const bool granted = credit.Confirmed != SampleCredit::Confirmation::None;
        // Only credited QSOs get a bold call and add to the count. For example, three matching
        // QSOs with one of them None give "2 credits", and the None one shows as Not credited.
        credited += granted;
        const QByteArray call =
            granted ? "<b>" + Escape(credit.Call) + "</b>" : Escape(credit.Call);
        rows += "<tr><td><a href=\"" + DetailLink(awardId, credit.Id) + "\">" + call +
                "</a></td><td>" + Escape(credit.DateTime.left(10)) + "</td><td>" +
                Escape(credit.Band) + "</td><td>" + Escape(credit.Mode) + "</td><td>" +
                Escape(credit.Dxcc) + "</td><td>" + (granted ? "Credit granted" : "Not credited") +
                "</td></tr>\n";
    }
    rows += "<tr><td colspan=\"6\"><b>" + QByteArray::number(credited) + " credits</b></td></tr>\n";
    const QByteArray attributes =
        form == TableForm::Normal ? "id=\"creditsTable\"" : "class=\"creditsTable\"";
    return Frame("Account Credits", content + "<table " + attributes + ">\n" + rows + "</table>\n",
                 true);
}

QByteArray Detail(const QByteArray& account, const SampleCredit& credit, bool withHeading)
{
    QByteArray rows = Heading("Your Station") + Row("Call sign", account) +
                      Row("Uploaded", "2024-01-02 03:04:05");
    if (withHeading)
        rows += Heading("Worked Station");
    else
        rows += "<tr><td colspan=\"3\">Worked Station details follow</td></tr>\n";
    rows += Row("Worked", credit.Call);
    rows += Row(HasTime(credit.DateTime) ? "Date/Time" : "Date", credit.DateTime);
    rows += Row("Band", credit.Band) + Row("Mode", credit.Mode) + Row("DXCC", credit.Dxcc);
    // Only Lotw confirmations get a QSL row; paper QSLs and None get none.
    if (credit.Confirmed == SampleCredit::Confirmation::Lotw)
        rows += Row("QSL", "Yes (LoTW)");
    return Frame("QSO Detail", "<table class=\"detail\">\n" + rows + "</table>\n", true);
}

QByteArray RequestLimit()
{
    // Going through Message, this page has no frame or menu.
    return Message("Page Request Limit",
                   "Page Request Limit! Only one page request per user at a time is allowed. "
                   "Please allow sufficient time for the previous page(s) to finish loading before "
                   "submitting any further requests.");
}

QByteArray Message(const QByteArray& title, const QByteArray& text)
{
    return "<!DOCTYPE html>\n<html><head><title>" + Escape(title) + "</title></head><body><h1>" +
           Escape(title) + "</h1><p>" + Escape(text) + "</p></body></html>\n";
}

} // namespace SamplePages
