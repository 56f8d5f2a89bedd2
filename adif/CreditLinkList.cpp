/*
 * Keeps links in a list sorted ignoring case and free of duplicates. Add finds the first entry not
 * less than the link by binary search and inserts only when that entry differs beyond case, so
 * reads by index always see sorted order.
 */
#include "adif/CreditLinkList.h"

int CreditLinkList::Add(const QByteArray& link)
{
    // Binary search for the first entry not less than the link.
    qsizetype low = 0;
    qsizetype high = entries.size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (entries[middle].compare(link, Qt::CaseInsensitive) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    // Only the entry at low can equal the link, because every entry before it is less.
    if (low < entries.size() && entries[low].compare(link, Qt::CaseInsensitive) == 0)
        return int(low);
    entries.insert(low, link);
    return int(low);
}

void CreditLinkList::Clear()
{
    entries.clear();
}

int CreditLinkList::Count() const
{
    return int(entries.size());
}

const QByteArray& CreditLinkList::At(int index) const
{
    return entries.at(index);
}
