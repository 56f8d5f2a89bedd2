#pragma once

#include "logbook/ILogbook.h"
#include "logbook/LogbookQso.h"
#include "logbook/QsoIndex.h"

#include <QString>

#include <memory>
#include <vector>

class JetPageWriter;

// A DXKeeper logbook (a Jet 4 .mdb file). Opening reads every row of table QSOs once and indexes
// them; counts are answered from that index. Opened for writing, a Write that was cut off is
// undone first (JetJournal), the file passes the writer's file-level checks and is then copied
// byte for byte to "<path>.bak" before anything changes; the confirmations go to the file
// together, at Flush() or when the logbook is closed.
class JetLogbook : public ILogbook
{
public:
    JetLogbook(const QString& path, bool forWriting);
    ~JetLogbook() override; // flushes the file to disk

    int CountQsos(const QByteArray& call, const QByteArray& band, const QByteArray& mode) override;
    int CountQsos(const QByteArray& call, const QByteArray& band, const QByteArray& mode,
                  double start, double end) override;
    void SetConfirmed(StatusColumn column, const QByteArray& call, const QByteArray& band,
                      const QByteArray& mode,
                      std::optional<std::pair<double, double>> window) override;
    void SetConfirmedAt(StatusColumn column, std::size_t position) override;
    void Flush() override;

    QString BackupPath() const override; // empty when read-only
    QStringList Notices() const override;
    std::vector<JetRowAddress> UnreadableRows() const override;
    const std::vector<LogbookQso>& Qsos() const override { return Rows; }
    bool HasStationCallsign() const override { return StationColumn; }

private:
    void CheckWritable() const;

    QString Path;
    std::vector<LogbookQso> Rows;
    std::vector<JetRowAddress> Unreadable;
    bool StationColumn = false;
    QsoIndex Index;
    std::unique_ptr<JetPageWriter> Writer;
    QString Backup;
    QStringList OpenNotices;
};

#include "logbook/JetLogbookEngine.h"
