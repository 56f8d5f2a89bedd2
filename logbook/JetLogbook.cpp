/*
 * Implements the Jet logbook on top of an in-memory copy of table QSOs. The constructor takes the
 * lock, rolls back a cut-off Write when opened for writing, reads and indexes every row, and then
 * either creates a JetPageWriter or drops the lock. Counts and finds are answered from QsoIndex;
 * marks change the cached row and queue the cell in the writer, which Flush sends to disk after a
 * one-time backup. Marked, Already and Unmarked record what each mark did, for Marks().
 */
#include "logbook/JetLogbook.h"

#include "adif/CodePage.h"
#include "logbook/FileBackup.h"
#include "logbook/JetJournal.h"
#include "logbook/JetPageWriter.h"
#include "logbook/JetTableReader.h"

#include <QVariant>

#include <stdexcept>

namespace {

const QString TableName = QStringLiteral("QSOs");
const QString QslRcvdColumn = QStringLiteral("QSL_Rcvd");
const QString LotwQslRcvdColumn = QStringLiteral("APP_DXKeeper_LotW_QSL_RCVD");

// An absent text becomes a null QVariant, so the writer expects an empty cell.
QVariant Expected(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}

} // namespace

JetLogbook::JetLogbook(const QString& path, bool forWriting, const LogbookWait& wait)
    : Lock(std::make_unique<LogbookLock>(
          path, forWriting ? FileLock::Mode::Exclusive : FileLock::Mode::Shared, wait)),
      Path(path)
{
    if (forWriting)
        OpenNotices = JetJournal::Recover(path);
    Rows = ReadLogbookQsos(path, &Unreadable, &StationColumn);
    Index = QsoIndex(Rows);
    if (forWriting) {
        // The writer's file-level checks come first: a refused file gets no backup.
        Writer = std::make_unique<JetPageWriter>(path, TableName,
                                                 QStringList{QslRcvdColumn, LotwQslRcvdColumn});
    } else {
        Lock.reset(); // every row is read
    }
}

JetLogbook::~JetLogbook()
{
    try {
        Flush();
    } catch (...) {
        // A destructor must not throw; Flush() at the end of a run reports the failure.
    }
}

int JetLogbook::CountQsos(const QByteArray& call, const QByteArray& band, const QByteArray& mode)
{
    return Index.Count(FromAnsi(call), FromAnsi(band), FromAnsi(mode));
}

int JetLogbook::CountQsos(const QByteArray& call, const QByteArray& band, const QByteArray& mode,
                          double start, double end)
{
    return Index.Count(FromAnsi(call), FromAnsi(band), FromAnsi(mode), start, end);
}

std::vector<std::size_t> JetLogbook::FindQsos(const QByteArray& call, const QByteArray& band,
                                              const QByteArray& mode,
                                              std::optional<std::pair<double, double>> window)
{
    return Index.Find(FromAnsi(call), FromAnsi(band), FromAnsi(mode), window);
}

void JetLogbook::SetConfirmed(StatusColumn column, const QByteArray& call, const QByteArray& band,
                              const QByteArray& mode,
                              std::optional<std::pair<double, double>> window)
{
    CheckWritable();
    for (const std::size_t position :
         Index.Find(FromAnsi(call), FromAnsi(band), FromAnsi(mode), window))
        SetConfirmedAt(column, position);
}

void JetLogbook::CheckWritable() const
{
    if (!Writer)
        throw std::runtime_error(
            QStringLiteral("The logbook %1 is open read-only").arg(Path).toStdString());
}

void JetLogbook::SetConfirmedAt(StatusColumn column, std::size_t position)
{
    CheckWritable();
    const QString confirmed = QStringLiteral("V");
    LogbookQso& qso = Rows.at(position);
    // A row that already holds V is only recorded in Already; nothing is written for it.
    if ((column == StatusColumn::QslRcvd ? qso.QslRcvd : qso.LotwQslRcvd) == confirmed) {
        Already.insert(position);
        return;
    }
    SetStatus(column, position, confirmed);
    Marked.insert(position);
}

void JetLogbook::UnmarkAt(StatusColumn column, std::size_t position)
{
    CheckWritable();
    const LogbookQso& qso = Rows.at(position);
    // Only a V is turned back, to Y; any other value is left as it is and not counted.
    if ((column == StatusColumn::QslRcvd ? qso.QslRcvd : qso.LotwQslRcvd) != QStringLiteral("V"))
        return;
    SetStatus(column, position, QStringLiteral("Y"));
    Unmarked.insert(position);
}

void JetLogbook::SetStatus(StatusColumn column, std::size_t position, const QString& value)
{
    const QString& name = column == StatusColumn::QslRcvd ? QslRcvdColumn : LotwQslRcvdColumn;
    LogbookQso& qso = Rows.at(position);
    std::optional<QString>& cell = column == StatusColumn::QslRcvd ? qso.QslRcvd : qso.LotwQslRcvd;
    // The writer compares these cells with the row on its page, so a row that changed since it was
    // read is not overwritten; the status cell is expected at its cached value.
    const std::vector<JetExpectedCell> expect = {
        {QStringLiteral("Call"), Expected(qso.Call)},
        {QStringLiteral("Band"), Expected(qso.Band)},
        {QStringLiteral("Mode"), Expected(qso.Mode)},
        {QStringLiteral("QSO_Begin"), qso.QsoBegin ? QVariant(*qso.QsoBegin) : QVariant()},
        {name, Expected(cell)},
    };
    Writer->SetText(qso.Page, qso.Row, name, value, expect);
    // The cached cell changes only after SetText returns, so a refused write leaves Rows as they
    // were read.
    cell = value;
}

void JetLogbook::Flush()
{
    if (!Writer || !Writer->HasChanges())
        return;
    // The backup is made once per open, before the first Flush that has changes; later flushes
    // reuse it.
    if (Backup.isEmpty()) {
        // The file on disk is still the logbook as this Write found it.
        const QString backup = Path + QStringLiteral(".bak");
        FileBackup::Rotate(backup);
        FileBackup::Copy(Path, backup);
        Backup = backup;
    }
    Writer->Flush();
}

MarkTally JetLogbook::Marks() const
{
    int already = 0;
    // A position both marked and found already counts only as marked: Marked {3} and Already {3,
    // 7} give already = 1.
    for (const std::size_t position : Already)
        already += Marked.count(position) ? 0 : 1;
    return {int(Marked.size()), already, int(Unmarked.size())};
}

QString JetLogbook::BackupPath() const
{
    return Backup;
}

QStringList JetLogbook::Notices() const
{
    return OpenNotices;
}

std::vector<JetRowAddress> JetLogbook::UnreadableRows() const
{
    return Unreadable;
}
