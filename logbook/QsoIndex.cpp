/*
 * Groups logbook rows by call, band and mode, compared as Jet compares text, so the count and row
 * list for one key, optionally within a QsoBegin window, can be found quickly. The constructor
 * builds each row's key, interns it in an open-addressing table (Slots holds group number + 1,
 * Keys one shared buffer of key text) and counts each group's timed and untimed rows. PlaceRows
 * then lays the rows out in two arrays in group order with each group's times sorted. A closing
 * group after the last marks where the last group's rows end, which Count, Find and TimedRange
 * read through group + 1.
 */
#include "logbook/QsoIndex.h"

#include "logbook/HugePages.h"
#include "logbook/JetText.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace {

constexpr std::uint32_t NoGroup = std::numeric_limits<std::uint32_t>::max();

bool BeginLess(const std::pair<double, std::size_t>& a, double b)
{
    return a.first < b;
}

bool LessBegin(double a, const std::pair<double, std::size_t>& b)
{
    return a < b.first;
}

// Rows with a NULL call, band or mode belong to no group and are never found.
bool HasKey(const LogbookQso& qso)
{
    return qso.Call && qso.Band && qso.Mode;
}

bool HasTime(const LogbookQso& qso)
{
    // A NaN time cannot be ordered, so such a row counts as untimed.
    return qso.QsoBegin && !std::isnan(*qso.QsoBegin);
}

[[noreturn]] void TooLarge()
{
    throw std::runtime_error("The logbook holds too many QSOs to index");
}

} // namespace

void QsoIndex::MakeKey(const QString& call, const QString& band, const QString& mode,
                       std::u16string& key, std::u16string& part)
{
    // Each part is prefixed by its length, 15 bits a unit from the lowest, the top bit set in
    // all units but the last, so no text can run into the next part.
    key.clear();
    for (const QString* text : {&call, &band, &mode}) {
        part.clear();
        JetText::AppendKey(*text, part);
        std::size_t size = part.size();
        // A part of 5 units gets the single prefix unit 5; one of 40,000 units (0x9C40) gets
        // 0x9C40 and then 0x0001.
        for (; size >= 0x8000; size >>= 15)
            key.push_back(char16_t(0x8000 | (size & 0x7fff)));
        key.push_back(char16_t(size));
        key += part;
    }
}

std::uint32_t QsoIndex::Hash(const std::u16string& key)
{
    const std::size_t hash = std::hash<std::u16string_view>{}(key);
    // Mixes the high half into the low, since a slot uses only the low bits of the hash.
    return std::uint32_t(hash ^ hash >> 32);
}

std::uint32_t QsoIndex::Insert(const std::u16string& key, std::uint32_t hash)
{
    const std::size_t mask = Slots.size() - 1;
    // Linear probing; there are at least twice as many slots as keyed rows, so a free slot always
    // ends the probe.
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        if (Slots[slot] == 0) {
            if (Keys.size() + key.size() > std::numeric_limits<std::uint32_t>::max())
                TooLarge();
            Group group;
            group.KeyStart = std::uint32_t(Keys.size());
            group.KeySize = std::uint32_t(key.size());
            group.Hash = hash;
            Keys += key;
            Groups.push_back(group);
            // Group number plus 1, so that 0 can mark an empty slot.
            Slots[slot] = std::uint32_t(Groups.size());
            return std::uint32_t(Groups.size() - 1);
        }
        const Group& group = Groups[Slots[slot] - 1];
        if (group.Hash == hash &&
            std::u16string_view(Keys).substr(group.KeyStart, group.KeySize) == key)
            return Slots[slot] - 1;
    }
}

QsoIndex::QsoIndex(const std::vector<LogbookQso>& qsos)
{
    // The group count, at most the row count, must stay below NoGroup, the value that marks a row
    // without a group.
    if (qsos.size() >= NoGroup)
        TooLarge();
    // Room for the keys of as many groups as rows, which folding rarely makes longer.
    std::size_t keyed = 0, keyUnits = 0;
    for (const LogbookQso& qso : qsos) {
        if (HasKey(qso)) {
            ++keyed;
            keyUnits += std::size_t(qso.Call->size() + qso.Band->size() + qso.Mode->size()) + 3;
        }
    }
    Keys.reserve(keyUnits);
    AdviseHugePages(Keys.data(), Keys.capacity() * sizeof(char16_t));
    std::size_t slotCount = 16;
    // A power of two, so hash & mask picks a slot; 20 keyed rows give 64 slots.
    while (slotCount < 2 * keyed)
        slotCount *= 2;
    Slots.reserve(slotCount);
    AdviseHugePages(Slots.data(), slotCount * sizeof(std::uint32_t));
    Slots.assign(slotCount, 0);
    // One extra for the closing group PlaceRows appends, so pushing it does not reallocate.
    Groups.reserve(keyed + 1);
    AdviseHugePages(Groups.data(), Groups.capacity() * sizeof(Group));

    // Each row's group; meanwhile each group's starts count its rows.
    std::vector<std::uint32_t> groupOf;
    groupOf.reserve(qsos.size());
    AdviseHugePages(groupOf.data(), qsos.size() * sizeof(std::uint32_t));
    groupOf.assign(qsos.size(), NoGroup);
    std::u16string key, part;
    for (std::size_t i = 0; i < qsos.size(); ++i) {
        const LogbookQso& qso = qsos[i];
        if (!HasKey(qso))
            continue;
        MakeKey(*qso.Call, *qso.Band, *qso.Mode, key, part);
        const std::uint32_t group = Insert(key, Hash(key));
        groupOf[i] = group;
        // The start fields hold counts for now; PlaceRows turns them into offsets.
        ++(HasTime(qso) ? Groups[group].TimedStart : Groups[group].UntimedStart);
    }
    PlaceRows(qsos, groupOf);
}

// Turns the counts in the groups' starts into starts, puts each row into its group's range and
// sorts the times of each group.
void QsoIndex::PlaceRows(const std::vector<LogbookQso>& qsos,
                         const std::vector<std::uint32_t>& groupOf)
{
    std::uint32_t timed = 0, untimed = 0;
    for (Group& group : Groups) {
        // An exclusive prefix sum: counts 3, 0, 2 become starts 0, 3, 3, and the totals 5 become
        // the closing group's starts.
        timed += std::exchange(group.TimedStart, timed);
        untimed += std::exchange(group.UntimedStart, untimed);
    }
    Group end;
    end.TimedStart = timed;
    end.UntimedStart = untimed;
    Groups.push_back(end);

    // Rows in order into their groups' ranges, so that positions ascend within each group; each
    // start moves on to the next group's start meanwhile and is put back afterwards.
    TimedRows.reserve(timed);
    AdviseHugePages(TimedRows.data(), timed * sizeof(Timed));
    TimedRows.resize(timed);
    UntimedRows.resize(untimed);
    // Each placement advances its group's start, so afterwards every start equals the next group's
    // original start.
    for (std::size_t i = 0; i < qsos.size(); ++i) {
        if (groupOf[i] == NoGroup)
            continue;
        Group& group = Groups[groupOf[i]];
        if (HasTime(qsos[i]))
            TimedRows[group.TimedStart++] = {*qsos[i].QsoBegin, i};
        else
            UntimedRows[group.UntimedStart++] = i;
    }
    // Puts the starts back by shifting them up one group: group g - 1 takes the advanced start of
    // g - 2, which is g - 1's original start; group 0 starts at 0.
    for (std::size_t g = Groups.size() - 1; g > 1; --g) {
        Groups[g - 1].TimedStart = Groups[g - 2].TimedStart;
        Groups[g - 1].UntimedStart = Groups[g - 2].UntimedStart;
    }
    if (Groups.size() > 1)
        Groups[0].TimedStart = Groups[0].UntimedStart = 0;
    for (std::size_t g = 0; g + 1 < Groups.size(); ++g) {
        // Rows were placed in row order, and the pairs sort by time and then by row, so equal
        // times stay in row order.
        if (Groups[g + 1].TimedStart - Groups[g].TimedStart > 1)
            std::sort(TimedRows.begin() + Groups[g].TimedStart,
                      TimedRows.begin() + Groups[g + 1].TimedStart);
    }
}

const QsoIndex::Group* QsoIndex::Lookup(const QString& call, const QString& band,
                                        const QString& mode) const
{
    if (Slots.empty())
        return nullptr;
    std::u16string key, part;
    MakeKey(call, band, mode, key, part);
    const std::uint32_t hash = Hash(key);
    const std::size_t mask = Slots.size() - 1;
    for (std::size_t slot = hash & mask; Slots[slot] != 0; slot = (slot + 1) & mask) {
        const Group& group = Groups[Slots[slot] - 1];
        if (group.Hash == hash &&
            std::u16string_view(Keys).substr(group.KeyStart, group.KeySize) == key)
            return &group;
    }
    return nullptr;
}

std::pair<const QsoIndex::Timed*, const QsoIndex::Timed*>
QsoIndex::TimedRange(const Group& group, double start, double end) const
{
    const Timed* rows = TimedRows.data();
    // The group's times are sorted, so lower_bound finds the first time at or after `start` and
    // upper_bound the first after `end`: the window includes both ends.
    const Timed* first = std::lower_bound(rows + group.TimedStart, rows + (&group + 1)->TimedStart,
                                          start, BeginLess);
    const Timed* last = std::upper_bound(first, rows + (&group + 1)->TimedStart, end, LessBegin);
    return {first, last};
}

int QsoIndex::Count(const QString& call, const QString& band, const QString& mode) const
{
    const Group* group = Lookup(call, band, mode);
    if (!group)
        return 0;
    // Counts timed and untimed rows alike, so a row without a time counts when no window is given.
    const Group& next = *(group + 1);
    return int(next.TimedStart - group->TimedStart + next.UntimedStart - group->UntimedStart);
}

int QsoIndex::Count(const QString& call, const QString& band, const QString& mode, double start,
                    double end) const
{
    const Group* group = Lookup(call, band, mode);
    // `!(start <= end)` also makes a NaN bound count 0.
    if (!group || !(start <= end))
        return 0;
    const auto [first, last] = TimedRange(*group, start, end);
    return int(last - first);
}

std::vector<std::size_t> QsoIndex::Find(const QString& call, const QString& band,
                                        const QString& mode,
                                        std::optional<std::pair<double, double>> window) const
{
    std::vector<std::size_t> found;
    const Group* group = Lookup(call, band, mode);
    if (!group)
        return found;
    const Group& next = *(group + 1);
    if (!window) {
        for (std::uint32_t i = group->TimedStart; i < next.TimedStart; ++i)
            found.push_back(TimedRows[i].second);
        found.insert(found.end(), UntimedRows.begin() + group->UntimedStart,
                     UntimedRows.begin() + next.UntimedStart);
    } else if (window->first <= window->second) {
        const auto [first, last] = TimedRange(*group, window->first, window->second);
        for (const Timed* it = first; it != last; ++it)
            found.push_back(it->second);
    }
    // Timed rows come by time and untimed ones after them, so sorting returns the row indexes in
    // logbook order.
    std::sort(found.begin(), found.end());
    return found;
}
