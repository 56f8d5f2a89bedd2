#pragma once

#include <QByteArray>
#include <QByteArrayList>

// The labelled rows of the QSO detail page last read, each kept as "label=value" in the order
// in which the labels first appeared. Labels are matched ignoring ASCII letter case.
class QsoDetailList
{
public:
    // The text after the "=" of the first entry whose label equals the given one (ignoring
    // case); empty when there is none.
    QByteArray Value(const QByteArray& label) const;

    // Replaces the first entry of that label in place, spelled as given now, or appends one.
    // An empty value removes the entry instead.
    void SetValue(const QByteArray& label, const QByteArray& value);

    void Clear();
    int Count() const;
    const QByteArray& At(int index) const;

private:
    int IndexOf(const QByteArray& label) const;

    QByteArrayList entries;
};
