#pragma once

#include "SampleCredit.h"

#include <QByteArray>
#include <QList>

// The HTML pages of the sample server, UTF-8, laid out in a frame table with a menu as the
// real site's pages are, so that a reader meets rows and bold links outside the parts it wants.
namespace SamplePages {

enum class TableForm
{
    Normal,    // the list in a table with the id "creditsTable"
    Missing,   // no such table and no mention of it
    NamedOnly, // "creditsTable" appears in the mark-up, but no element has that id
};

// The login form; message (may be empty) is shown above it.
QByteArray LoginForm(const QByteArray& message);
// The reply to a good login.
QByteArray LoggedIn(const QByteArray& account);
// The credit list of one award. Credited QSOs have a bold link to their detail page; QSOs
// listed without credit have a plain one.
QByteArray CreditList(const QByteArray& awardId, const QList<SampleCredit>& credits,
                      TableForm form);
// The address of a detail page relative to the credit list, as that award's list spells it.
QByteArray DetailLink(const QByteArray& awardId, const QByteArray& id);
// The detail page of one QSO: a section about the account, then the "Worked Station"
// heading row and a three-cell row per value. Without the heading the page mentions
// "Worked Station" only in a sentence.
QByteArray Detail(const QByteArray& account, const SampleCredit& credit, bool withHeading);
// LoTW's answer (with HTTP 503) when another request of the same account is still running.
QByteArray RequestLimit();
// A page with a title and one paragraph, for errors.
QByteArray Message(const QByteArray& title, const QByteArray& text);

} // namespace SamplePages
