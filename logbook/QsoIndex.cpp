#include "logbook/QsoIndex.h"

#include "logbook/JetText.h"

#include <algorithm>
#include <cmath>

namespace {

using Timed = std::pair<double, std::size_t>;

bool BeginLess(const Timed& a, double b)
{
    return a.first < b;
}

bool LessBegin(double a, const Timed& b)
{
    return a < b.first;
}

} // namespace

QString QsoIndex::MakeKey(const QString& call, const QString& band, const QString& mode)
{
    // Each part is prefixed by its length, so no text can run into the next part.
    const QString c = JetText::Key(call), b = JetText::Key(band), m = JetText::Key(mode);
    return QString::number(c.size()) + u':' + c + QString::number(b.size()) + u':' + b +
           QString::number(m.size()) + u':' + m;
}

QsoIndex::QsoIndex(const std::vector<LogbookQso>& qsos)
{
    for (std::size_t i = 0; i < qsos.size(); ++i) {
        const LogbookQso& qso = qsos[i];
        if (!qso.Call || !qso.Band || !qso.Mode)
            continue;
        Group& group = Groups[MakeKey(*qso.Call, *qso.Band, *qso.Mode)];
        if (qso.QsoBegin && !std::isnan(*qso.QsoBegin))
            group.Timed.emplace_back(*qso.QsoBegin, i);
        else
            group.Untimed.push_back(i);
    }
    for (Group& group : Groups)
        std::sort(group.Timed.begin(), group.Timed.end());
}

const QsoIndex::Group* QsoIndex::Lookup(const QString& call, const QString& band,
                                        const QString& mode) const
{
    const auto it = Groups.constFind(MakeKey(call, band, mode));
    return it == Groups.constEnd() ? nullptr : &*it;
}

int QsoIndex::Count(const QString& call, const QString& band, const QString& mode) const
{
    const Group* group = Lookup(call, band, mode);
    return group ? int(group->Timed.size() + group->Untimed.size()) : 0;
}

int QsoIndex::Count(const QString& call, const QString& band, const QString& mode, double start,
                    double end) const
{
    const Group* group = Lookup(call, band, mode);
    if (!group || !(start <= end))
        return 0;
    const auto first = std::lower_bound(group->Timed.begin(), group->Timed.end(), start, BeginLess);
    const auto last = std::upper_bound(first, group->Timed.end(), end, LessBegin);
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
    if (!window) {
        for (const Timed& timed : group->Timed)
            found.push_back(timed.second);
        found.insert(found.end(), group->Untimed.begin(), group->Untimed.end());
    } else if (window->first <= window->second) {
        const auto first =
            std::lower_bound(group->Timed.begin(), group->Timed.end(), window->first, BeginLess);
        const auto last = std::upper_bound(first, group->Timed.end(), window->second, LessBegin);
        for (auto it = first; it != last; ++it)
            found.push_back(it->second);
    }
    std::sort(found.begin(), found.end());
    return found;
}
