/*
 * Shows the suggestions as a flat table with one row per suggestion and the fixed columns of the
 * Column enum. SetSuggestions replaces all rows at once through a model reset. Display and
 * accessible text share most column texts, and SortRole gives numbers where text would sort badly.
 */
#include "plan/PlanTableModel.h"

#include <QStringList>

namespace {

// Indexed by Column, so the order here must follow the enum.
const char* const Headers[PlanTableModel::ColumnCount] = {
    "Award", "Entity", "Band",         "Mode group",  "QSO",
    "Call",  "Begin",  "LoTW or card", "Alternatives"};

// The entity number alone without a name, for example "230", else "230 Fed. Rep. of Germany".
QString EntityText(const PlanSuggestion& suggestion)
{
    const QString number = QString::number(suggestion.Slot.Entity);
    return suggestion.EntityName.isEmpty() ? number : number + u' ' + suggestion.EntityName;
}

} // namespace

PlanTableModel::PlanTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void PlanTableModel::SetSuggestions(std::vector<PlanSuggestion> next)
{
    // The reset makes views and proxies such as PlanFilterModel reread every row.
    beginResetModel();
    suggestions = std::move(next);
    endResetModel();
}

const PlanSuggestion& PlanTableModel::Suggestion(int row) const
{
    // at() throws on a row outside the suggestions.
    return suggestions.at(std::size_t(row));
}

int PlanTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no item has children.
    return parent.isValid() ? 0 : int(suggestions.size());
}

int PlanTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PlanTableModel::data(const QModelIndex& index, int role) const
{
    // Guards against indexes left over from before a reset.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const PlanSuggestion& s = Suggestion(index.row());
    // Award, entity, band, QSO and alternatives sort by number, so "10" follows "9" and bands
    // follow their rank.
    if (role == SortRole) {
        switch (index.column()) {
        case Award:
            return s.Slot.AwardIndex;
        case Entity:
            return s.Slot.Entity;
        case Band:
            return s.Slot.BandRank();
        case Qso:
            return s.Chosen.Number;
        case Alternatives:
            return s.OtherQsos;
        default:
            // The other columns sort by uppercased display text, so case does not change the
            // order.
            return data(index, Qt::DisplayRole).toString().toUpper();
        }
    }
    // Screen readers get words for the count, for example "2 other QSOs".
    if (role == Qt::AccessibleTextRole && index.column() == Alternatives)
        return s.OtherQsos == 0 ? QStringLiteral("no other QSO")
                                : QStringLiteral("%1 other QSOs").arg(s.OtherQsos);
    // Every other role is empty, so this model sets no colours, fonts or tooltips.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case Award:
        return s.Slot.Award();
    case Entity:
        return EntityText(s);
    case Band:
        return s.Slot.Band;
    case ModeGroup:
        return s.Slot.ModeGroup;
    case Qso:
        return QString::number(s.Chosen.Number);
    case Call:
        return s.Chosen.Call;
    case Begin:
        return s.Chosen.Begin;
    case ConfirmedBy:
        return s.Chosen.ConfirmedBy();
    case Alternatives:
        return QString::number(s.OtherQsos);
    default:
        return {};
    }
}

QVariant PlanTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal headers for display or accessible text; vertical headers fall back to an
    // empty QVariant.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    return QString::fromLatin1(Headers[section]);
}
