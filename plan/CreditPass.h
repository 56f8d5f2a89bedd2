#pragma once

#include "adif/TQsl.h"

#include <QByteArrayList>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

class IJobReport;
class ILogbook;

// One pass over the credits of a credit file, matched to the logbook's QSOs by Verify's rules
// and, where the window holds no single QSO, by the links made by hand. A line that cannot be
// read is logged and left out.
struct CreditPass
{
    // A credit of line (1 for the first after the header), the position in Qsos() of the QSO
    // it matches, if one.
    using Visit = std::function<void(qsizetype line, const TQsl& credit,
                                     std::optional<std::size_t> matched)>;

    // lines: the credit file's, header first. false when the report asked to stop.
    static bool Walk(IJobReport& report, ILogbook& logbook, const QByteArrayList& lines,
                     const QString& creditFile, bool useLinks, const Visit& visit);
};

// The DXCC entity a credit names; none when its DXCC field is no entity (empty, not a number,
// or ADIF's 0).
std::optional<qint64> CreditEntity(const TQsl& credit);
