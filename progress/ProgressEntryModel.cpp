/*
 * Table model of the QSOs and credits listed for the matrix. SetEntries copies each entry it is
 * given, so the model keeps no pointer into the caller's data, and resets the view. data() builds
 * the text of each column on request, the same for display and for screen readers.
 */
#include "progress/ProgressEntryModel.h"

#include "reconcile/MismatchReport.h"

#include <cmath>

namespace {

QString SourceText(const ProgressEntry& entry)
{
    if (entry.From == ProgressEntry::Qso)
        return QStringLiteral("QSO %1").arg(entry.Number);
    const QString line = QStringLiteral("Credit, line %1").arg(entry.Line);
    return entry.Number > 0 ? line + QStringLiteral(" (QSO %1)").arg(entry.Number)
                            : line + QStringLiteral(" (no QSO of the logbook)");
}

QString BeginText(const std::optional<double>& begin)
{
    // No time and a NaN time both give an empty cell.
    if (!begin || std::isnan(*begin))
        return {};
    return MismatchReport::DateText(*begin) + u' ' + MismatchReport::TimeText(*begin);
}

} // namespace

ProgressEntryModel::ProgressEntryModel(QObject* parent) : QAbstractTableModel(parent) {}

void ProgressEntryModel::SetEntries(const std::vector<const ProgressEntry*>& found)
{
    beginResetModel();
    entries.clear();
    for (const ProgressEntry* entry : found)
        entries.push_back(*entry);
    endResetModel();
}

int ProgressEntryModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no rows, as Qt table models expect.
    return parent.isValid() ? 0 : int(entries.size());
}

int ProgressEntryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProgressEntryModel::data(const QModelIndex& index, int role) const
{
    // rowCount() with its default parent is the number of entries, so a stale index past the end
    // gives no data.
    if (!index.isValid() || index.row() >= rowCount() ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    const ProgressEntry& entry = entries[std::size_t(index.row())];
    switch (index.column()) {
    case Source:
        return SourceText(entry);
    case State:
        return CellStates::Letter(entry.State) + u' ' + CellStates::Meaning(entry.State);
    case Call:
        return entry.Call;
    case Begin:
        return BeginText(entry.Begin);
    case Band:
        return entry.Band;
    case Mode:
        return entry.Satellite ? entry.Mode + QStringLiteral(" (satellite)") : entry.Mode;
    default:
        return {};
    }
}

QVariant ProgressEntryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList captions = {QStringLiteral("From"), QStringLiteral("State"),
                                         QStringLiteral("Call"), QStringLiteral("Begin"),
                                         QStringLiteral("Band"), QStringLiteral("Mode")};
    // value() gives an empty caption for a section outside the six columns.
    return captions.value(section);
}
