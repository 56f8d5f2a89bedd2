#pragma once

#include "logbook/JetRowAddress.h"
#include "logbook/LogbookQso.h"
#include "logbook/LogbookWait.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The two status columns the reconciliation sets to "V".
enum class StatusColumn
{
    QslRcvd,
    LotwQslRcvd
};

// The logbook as the reconciliation sees it. Call sign, band and mode are the credit's byte
// strings in the program's code page; dates are days since 1899-12-30.
class ILogbook
{
public:
    virtual ~ILogbook() = default;
    // Rows whose call, band and mode equal the credit's (Jet text equality), optionally with
    // QSO_Begin in [start, end] (both ends included).
    virtual int CountQsos(const QByteArray& call, const QByteArray& band,
                          const QByteArray& mode) = 0;
    virtual int CountQsos(const QByteArray& call, const QByteArray& band, const QByteArray& mode,
                          double start, double end) = 0;
    // The positions in Qsos() of the rows CountQsos counts (window optional), ascending.
    virtual std::vector<std::size_t> FindQsos(const QByteArray& call, const QByteArray& band,
                                              const QByteArray& mode,
                                              std::optional<std::pair<double, double>> window) = 0;
    // Sets the column to "V" on the rows meeting the same conditions (window optional).
    virtual void SetConfirmed(StatusColumn column, const QByteArray& call, const QByteArray& band,
                              const QByteArray& mode,
                              std::optional<std::pair<double, double>> window) = 0;
    // Sets the column to "V" on the one row at that position of Qsos().
    virtual void SetConfirmedAt(StatusColumn column, std::size_t position) = 0;
    virtual void Flush() = 0;
    // Where the backup made when the logbook was opened for writing went; empty otherwise.
    virtual QString BackupPath() const { return {}; }
    // Lines for the log about what opening the logbook did to it (a Write that was cut off and
    // undone); empty when there is nothing to tell.
    virtual QStringList Notices() const { return {}; }
    // The rows of table QSOs that could not be read, and so were left out of every count.
    virtual std::vector<JetRowAddress> UnreadableRows() const { return {}; }
    // Every row of table QSOs that was read, in scan order, for the report of the credits that
    // did not match.
    virtual const std::vector<LogbookQso>& Qsos() const
    {
        static const std::vector<LogbookQso> none;
        return none;
    }
    // Whether table QSOs has a Station_Callsign column (LogbookQso::StationCallsign is then read).
    virtual bool HasStationCallsign() const { return false; }
};

// Opens logbooks.
class ILogbookEngine
{
public:
    virtual ~ILogbookEngine() = default;
    // forWriting false: read-only; refused while the journal of a cut-off Write is beside the
    // file. forWriting true: a cut-off Write is undone first (see Notices()), then file-level
    // write checks, then the byte-for-byte backup "<path>.bak"; BackupPath() of the result
    // tells where it went. Either first waits, as `wait` says, while another Write of this
    // program has the logbook (LogbookLock).
    virtual std::unique_ptr<ILogbook> OpenDatabase(const QString& path, bool forWriting,
                                                   const LogbookWait& wait) = 0;
    std::unique_ptr<ILogbook> OpenDatabase(const QString& path, bool forWriting)
    {
        return OpenDatabase(path, forWriting, LogbookWait{});
    }
};
