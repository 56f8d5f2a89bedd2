#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <array>
#include <cstring>

// Texts of one Text column already decoded, found by their bytes in the row: 256 places, each
// text in the place its bytes hash to, the last one there wins. Band, mode and the QSL columns
// hold a handful of values, so their rows share one QString each (implicitly shared, as copies
// are) instead of decoding and allocating the same text again; a column of values that seldom
// repeat, like the call sign, costs a hash and a compare a row.
class RowTextCache
{
public:
    const QString* Find(QByteArrayView bytes) const
    {
        const Entry& entry = Entries[Place(bytes)];
        return Holds(entry, bytes) ? &entry.Text : nullptr;
    }

    // Find() for a column whose values come in runs: the text found or put last is tried before
    // the hash.
    const QString* FindRepeated(QByteArrayView bytes)
    {
        if (Holds(Entries[Last], bytes))
            return &Entries[Last].Text;
        const size_t place = Place(bytes);
        if (!Holds(Entries[place], bytes))
            return nullptr;
        Last = place;
        return &Entries[place].Text;
    }

    // Texts of more than 30 bytes are not kept.
    void Put(QByteArrayView bytes, const QString& text)
    {
        if (bytes.size() > qsizetype(sizeof(Entry::Bytes)))
            return;
        Last = Place(bytes);
        Entry& entry = Entries[Last];
        entry.Used = true;
        entry.Size = quint8(bytes.size());
        std::memcpy(entry.Bytes.data(), bytes.data(), size_t(bytes.size()));
        entry.Text = text;
    }

private:
    struct Entry
    {
        bool Used = false;
        quint8 Size = 0;
        std::array<char, 30> Bytes{};
        QString Text;
    };

    static bool Holds(const Entry& entry, QByteArrayView bytes)
    {
        return entry.Used && entry.Size == bytes.size() &&
               std::memcmp(entry.Bytes.data(), bytes.data(), size_t(bytes.size())) == 0;
    }

    static size_t Place(QByteArrayView bytes)
    {
        quint32 hash = 2166136261u; // FNV-1a
        for (const char c : bytes)
            hash = (hash ^ quint8(c)) * 16777619u;
        return (hash ^ hash >> 16) % 256;
    }

    std::array<Entry, 256> Entries;
    size_t Last = 0; // the place found or put last
};
