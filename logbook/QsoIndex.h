#pragma once

#include "logbook/LogbookQso.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The logbook's QSOs grouped by call, band and mode as the Jet engine compares text (see
// JetText), with the QSO_Begin values of each group sorted, so that a count is a hash lookup and
// two binary searches. Rows with a NULL call, band or mode equal nothing and are left out; a NULL
// (or NaN) QSO_Begin counts without a time window and never meets one.
class QsoIndex
{
public:
    QsoIndex() = default;
    explicit QsoIndex(const std::vector<LogbookQso>& qsos);

    int Count(const QString& call, const QString& band, const QString& mode) const;
    // Rows of that call, band and mode with QSO_Begin in [start, end], both ends included.
    int Count(const QString& call, const QString& band, const QString& mode, double start,
              double end) const;
    // The positions (in the vector given to the constructor) of the rows that Count() counts,
    // in ascending order.
    std::vector<std::size_t> Find(const QString& call, const QString& band, const QString& mode,
                                  std::optional<std::pair<double, double>> window) const;

private:
    using Timed = std::pair<double, std::size_t>; // (QSO_Begin, position)

    // The rows of one key: TimedRows[TimedStart, next group's TimedStart), sorted, and the
    // positions of the rows without a time in UntimedRows[UntimedStart, next group's
    // UntimedStart). Groups ends with one more group that only closes the ranges of the last.
    struct Group
    {
        std::uint32_t KeyStart = 0, KeySize = 0; // in Keys
        std::uint32_t Hash = 0;
        std::uint32_t TimedStart = 0, UntimedStart = 0;
    };
    // The key of a call, band and mode: each part's JetText key after its length.
    static void MakeKey(const QString& call, const QString& band, const QString& mode,
                        std::u16string& key, std::u16string& part);
    static std::uint32_t Hash(const std::u16string& key);
    std::uint32_t Insert(const std::u16string& key, std::uint32_t hash);
    void PlaceRows(const std::vector<LogbookQso>& qsos, const std::vector<std::uint32_t>& groupOf);
    const Group* Lookup(const QString& call, const QString& band, const QString& mode) const;
    std::pair<const Timed*, const Timed*> TimedRange(const Group& group, double start,
                                                     double end) const;

    std::u16string Keys; // the keys of all groups, one after the other
    std::vector<Group> Groups;
    std::vector<std::uint32_t> Slots; // hash table, open addressing: 0 free, else group + 1
    std::vector<Timed> TimedRows;
    std::vector<std::size_t> UntimedRows;
};
