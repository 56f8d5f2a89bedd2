#pragma once

#include "logbook/ILogbook.h"
#include "logbook/LogbookLock.h"
#include "logbook/LogbookQso.h"
#include "logbook/QsoIndex.h"

#include <QString>

#include <memory>
#include <set>
#include <vector>

class JetPageWriter;

// A DXKeeper logbook (a Jet 4 .mdb file). Opening reads every row of table QSOs once and indexes
// them; counts are answered from that index. Opened for writing, the logbook is locked against
// other Writes of this program until it is closed (LogbookLock), a Write that was cut off is
// undone first (JetJournal) and the file passes the writer's file-level checks. The confirmations
// go to the file together, at Flush() or when the logbook is closed; right before, the file is
// copied byte for byte to "<path>.bak", the older copies moved down to "<path>.bak.1" ...
// "<path>.bak.4" (FileBackup::Rotate). A QSO confirmed already is not written again, so a Write
// that has nothing to change leaves the file and its backups as they were. Opened read-only, it
// holds the lock shared while it reads the rows.
class JetLogbook : public ILogbook
{
public:
    JetLogbook(const QString& path, bool forWriting, const LogbookWait& wait = {});
    ~JetLogbook() override; // flushes the file to disk

    int CountQsos(const QByteArray& call, const QByteArray& band, const QByteArray& mode) override;
    int CountQsos(const QByteArray& call, const QByteArray& band, const QByteArray& mode,
                  double start, double end) override;
    std::vector<std::size_t> FindQsos(const QByteArray& call, const QByteArray& band,
                                      const QByteArray& mode,
                                      std::optional<std::pair<double, double>> window) override;
    void SetConfirmed(StatusColumn column, const QByteArray& call, const QByteArray& band,
                      const QByteArray& mode,
                      std::optional<std::pair<double, double>> window) override;
    void SetConfirmedAt(StatusColumn column, std::size_t position) override;
    void UnmarkAt(StatusColumn column, std::size_t position) override;
    void Flush() override;

    QString BackupPath() const override; // empty when read-only or nothing was written yet
    MarkTally Marks() const override;
    QStringList Notices() const override;
    std::vector<JetRowAddress> UnreadableRows() const override;
    const std::vector<LogbookQso>& Qsos() const override { return Rows; }
    bool HasStationCallsign() const override { return StationColumn; }

private:
    void CheckWritable() const;
    // Writes the status column of the row at that position, after checking the row still is
    // the QSO that was read.
    void SetStatus(StatusColumn column, std::size_t position, const QString& value);

    std::unique_ptr<LogbookLock> Lock; // first in, last out: held until the writer is gone
    QString Path;
    std::vector<LogbookQso> Rows;
    std::vector<JetRowAddress> Unreadable;
    bool StationColumn = false;
    QsoIndex Index;
    std::unique_ptr<JetPageWriter> Writer;
    QString Backup;
    QStringList OpenNotices;
    // Positions in Rows of the QSOs marked now, and of those found confirmed already.
    std::set<std::size_t> Marked;
    std::set<std::size_t> Already;
    std::set<std::size_t> Unmarked;
};

#include "logbook/JetLogbookEngine.h"
