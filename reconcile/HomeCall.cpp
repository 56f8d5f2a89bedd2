/*
 * Finds the home part of a call sign that carries slash prefixes or suffixes, and compares two
 * calls by it with letter case ignored. The view returned points into the call that was given.
 */
#include "reconcile/HomeCall.h"

#include <QStringTokenizer>

namespace {

bool LooksLikeCall(QStringView part)
{
    bool letter = false, digit = false;
    for (const QChar c : part) {
        // A part counts as a call once it holds any letter and any digit, in any order.
        letter = letter || c.isLetter();
        digit = digit || c.isDigit();
    }
    return letter && digit;
}

} // namespace

QStringView HomeCall(QStringView call)
{
    call = call.trimmed();
    if (!call.contains(u'/'))
        return call;
    QStringView best, longest;
    for (const QStringView part : call.tokenize(u'/')) {
        if (part.size() > longest.size())
            longest = part;
        // Because of >=, a later part of equal length wins: in "VP2E/K1XX/P" both VP2E and K1XX
        // qualify, and K1XX is taken.
        if (LooksLikeCall(part) && part.size() >= best.size())
            best = part;
    }
    // When no part holds both a letter and a digit, as in "ABC/P", the longest part (ABC) is
    // taken.
    return best.isEmpty() ? longest : best;
}

bool SameHomeCall(QStringView a, QStringView b)
{
    return HomeCall(a).compare(HomeCall(b), Qt::CaseInsensitive) == 0;
}
