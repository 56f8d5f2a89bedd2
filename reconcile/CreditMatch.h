#pragma once

#include <functional>

// How one credit stands against the logbook, by the counts of its call, band and mode: first
// inside the credit's time window, then (only when that finds none) without it.
struct CreditMatch
{
    enum Kind
    {
        InWindow,           // one QSO in the window
        WrongDate,          // none in the window, one outside it: matched all the same
        Ambiguous,          // two or more in the window
        WrongDateAmbiguous, // none in the window, two or more outside it
        NotInLog
    };
    Kind Outcome = NotInLog;
    int First = 0;  // the count in the window
    int Second = 0; // the count without it; 0 when it was not made

    // One QSO is the credit's: the window holds it, or it is the only one outside the window.
    bool Matched() const { return Outcome == InWindow || Outcome == WrongDate; }
    // The matched QSO lies outside the window: it is found without the window.
    bool WithoutWindow() const { return Outcome == WrongDate; }
};

// first: the count inside the window; countWithoutWindow is asked only when first is 0.
CreditMatch MatchCredit(int first, const std::function<int()>& countWithoutWindow);
