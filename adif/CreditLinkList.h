#pragma once

#include <QByteArray>
#include <QByteArrayList>

// The detail-page addresses collected from the credit lists, kept sorted in ascending ASCII
// case-insensitive byte order and holding no two entries that are equal ignoring case. The
// order is the same on every machine, whatever the locale.
class CreditLinkList
{
public:
    // Inserts the link at its sorted place and returns that position; when an entry equal to
    // it ignoring case is present, nothing is added and the position of that entry is returned.
    int Add(const QByteArray& link);

    void Clear();
    int Count() const;
    const QByteArray& At(int index) const;

private:
    QByteArrayList entries;
};
