#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// One row of the logbook's table QSOs as read: the columns the reconciliation uses and the place
// of the row's data in the file.
struct LogbookQso
{
    std::optional<QString> Call, Band, Mode; // nullopt = NULL
    std::optional<double> QsoBegin;          // the stored 8-byte double, days since 1899-12-30
    std::optional<QString> QslRcvd, LotwQslRcvd;
    // QSO_Number, DXCCID and Station_Callsign, each nullopt when NULL or when the table lacks
    // the column.
    std::optional<qint64> Number, Dxcc;
    std::optional<QString> StationCallsign;
    // Country (the entity's name) and Propagation ("SAT" for a satellite QSO), for the plan of
    // what to submit; nullopt when NULL or when the table lacks the column.
    std::optional<QString> Country, Propagation;
    quint32 Page = 0; // data page where the row's data lies
    quint16 Row = 0;  // row number on that page
};
