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

// What the confirmations of one Write did to the QSOs they marked.
struct MarkTally
{
    int MarkedNow = 0;        // QSOs whose status column was set to "V" by this Write
    int ConfirmedAlready = 0; // QSOs it would mark whose column held "V" already
    int Unmarked = 0;         // QSOs whose credit mark it took back ("V" to "Y")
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
    // Sets the column to "V" on the rows meeting the same conditions (window optional). A row
    // whose column holds "V" already is left as it is.
    virtual void SetConfirmed(StatusColumn column, const QByteArray& call, const QByteArray& band,
                              const QByteArray& mode,
                              std::optional<std::pair<double, double>> window) = 0;
    // Sets the column to "V" on the one row at that position of Qsos().
    virtual void SetConfirmedAt(StatusColumn column, std::size_t position) = 0;
    // Takes the credit mark of the row at that position of Qsos() back: a "V" in the column
    // becomes "Y" (confirmed, not credited); any other value is left as it is.
    virtual void UnmarkAt(StatusColumn column, std::size_t position) = 0;
    // Puts the confirmations on disk; the first Flush() that has any to write backs the logbook
    // up first.
    virtual void Flush() = 0;
    // Where the backup of the logbook went; empty while none was made (read-only, or nothing
    // was written).
    virtual QString BackupPath() const { return {}; }
    // The QSOs marked so far, and those that were confirmed already.
    virtual MarkTally Marks() const { return {}; }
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
    // write checks; the byte-for-byte backup "<path>.bak" (the older ones moved to
    // "<path>.bak.1" ... "<path>.bak.4") is made by the first Flush() that changes the file,
    // and BackupPath() of the result then tells where it went. Either first waits, as `wait` says,
    // while another Write of this program has the logbook (LogbookLock).
    virtual std::unique_ptr<ILogbook> OpenDatabase(const QString& path, bool forWriting,
                                                   const LogbookWait& wait) = 0;
    std::unique_ptr<ILogbook> OpenDatabase(const QString& path, bool forWriting)
    {
        return OpenDatabase(path, forWriting, LogbookWait{});
    }
};
