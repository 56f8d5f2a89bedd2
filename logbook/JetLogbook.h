#pragma once

#include "logbook/ILogbook.h"
#include "logbook/LogbookQso.h"
#include "logbook/QsoIndex.h"

#include <QString>

#include <memory>
#include <vector>

class JetPageWriter;

// A DXKeeper logbook (a Jet 4 .mdb file). Opening reads every row of table QSOs once and indexes
// them; counts are answered from that index. Opened for writing, the file passes the writer's
// file-level checks and is then copied byte for byte to "<path>.bak" before anything changes;
// each confirmation is written to the file when it is made.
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
    void Flush() override;

    QString BackupPath() const; // empty when read-only
    const std::vector<LogbookQso>& Qsos() const { return Rows; }

private:
    QString Path;
    std::vector<LogbookQso> Rows;
    QsoIndex Index;
    std::unique_ptr<JetPageWriter> Writer;
    QString Backup;
};

#include "logbook/JetLogbookEngine.h"
