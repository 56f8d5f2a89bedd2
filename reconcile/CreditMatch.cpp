/*
 * Sorts one credit into a CreditMatch by its count inside the window, asking countWithoutWindow
 * only when that count is 0 and storing both counts.
 */
#include "reconcile/CreditMatch.h"

CreditMatch MatchCredit(int first, const std::function<int()>& countWithoutWindow)
{
    CreditMatch match;
    match.First = first;
    if (first == 1) {
        match.Outcome = CreditMatch::InWindow;
    } else if (first >= 2) {
        match.Outcome = CreditMatch::Ambiguous;
    } else {
        // A negative first also lands here; the lambda's count then picks the outcome.
        match.Second = countWithoutWindow();
        match.Outcome = match.Second == 0   ? CreditMatch::NotInLog
                        : match.Second == 1 ? CreditMatch::WrongDate
                                            : CreditMatch::WrongDateAmbiguous;
    }
    return match;
}
