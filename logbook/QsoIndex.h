#pragma once

#include "logbook/LogbookQso.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <optional>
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
    struct Group
    {
        std::vector<std::pair<double, std::size_t>> Timed; // (QSO_Begin, position), sorted
        std::vector<std::size_t> Untimed;                  // positions of NULL QSO_Begin rows
    };
    static QString MakeKey(const QString& call, const QString& band, const QString& mode);
    const Group* Lookup(const QString& call, const QString& band, const QString& mode) const;

    QHash<QString, Group> Groups;
};
