/*
 * Stores detail rows as "label=value" byte strings and finds them by a linear scan that compares
 * the part before the first "=" ignoring case. Value and SetValue both go through IndexOf, so only
 * the first matching entry is ever read or changed.
 */
#include "adif/QsoDetailList.h"

int QsoDetailList::IndexOf(const QByteArray& label) const
{
    for (int i = 0; i < entries.size(); ++i) {
        const QByteArray& entry = entries[i];
        const qsizetype equals = entry.indexOf('=');
        const QByteArrayView entryLabel =
            equals < 0 ? QByteArrayView(entry) : QByteArrayView(entry).first(equals);
        if (entryLabel.compare(label, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QByteArray QsoDetailList::Value(const QByteArray& label) const
{
    const int index = IndexOf(label);
    if (index < 0)
        return {};
    const QByteArray& entry = entries[index];
    const qsizetype equals = entry.indexOf('=');
    // The split is at the first "=", so a value may hold "=": "Mode=A=B" gives "A=B".
    return equals < 0 ? QByteArray() : entry.mid(equals + 1);
}

void QsoDetailList::SetValue(const QByteArray& label, const QByteArray& value)
{
    const int index = IndexOf(label);
    // Value already gives empty for a missing label, so an empty value is kept by dropping the
    // entry.
    if (value.isEmpty()) {
        if (index >= 0)
            entries.removeAt(index);
        return;
    }
    const QByteArray entry = label + '=' + value;
    if (index >= 0)
        entries[index] = entry;
    else
        entries.append(entry);
}

void QsoDetailList::Clear()
{
    entries.clear();
}

int QsoDetailList::Count() const
{
    return int(entries.size());
}

const QByteArray& QsoDetailList::At(int index) const
{
    return entries.at(index);
}
