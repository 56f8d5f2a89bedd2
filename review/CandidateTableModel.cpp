/*
 * Presents one credit's candidate QSOs as a flat Qt table. SetCredit copies the candidates and the
 * linked QSO number inside a model reset, and rowCount, data and headerData read only that copy. A
 * credit that is set but has no candidates shows a single placeholder row whose first cell carries
 * NoneNear; with no credit at all the table is empty. The linked QSO appears as the checked state
 * of the Number column, and tool tips repeat the display text.
 */
#include "review/CandidateTableModel.h"

namespace {

const char* const Headers[CandidateTableModel::ColumnCount] = {
    "QSO number", "Call", "Begin", "Band", "Mode", "DXCC", "Differences"};

} // namespace

const QString CandidateTableModel::NoneNear = QStringLiteral(
    "No QSO with this call, nor of this DXCC entity, band and mode group within a day");

CandidateTableModel::CandidateTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void CandidateTableModel::SetCredit(const ReviewCredit* credit)
{
    // The reset must start before the state changes, so that views drop every index they hold into
    // the old candidates.
    beginResetModel();
    candidates = credit ? credit->Candidates : std::vector<ReviewCandidate>();
    linked = credit ? credit->LinkedQso : 0;
    hasCredit = credit != nullptr;
    endResetModel();
}

int CandidateTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // For example, a credit with no candidates gives 1 row (the placeholder), while a null credit
    // sets hasCredit false and gives 0 rows.
    return ShowsNoneNear() ? 1 : int(candidates.size());
}

int CandidateTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CandidateTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Only the placeholder row reaches this branch. It has text in the Number column alone, and
    // only for the display, accessible and tool tip roles; it has no check state.
    if (!IsCandidate(index.row())) {
        const bool says =
            role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole;
        return says && index.column() == Number ? QVariant(NoneNear) : QVariant();
    }
    const ReviewCandidate& qso = Candidate(index.row());
    // The linked != 0 test keeps a candidate whose Number is 0 from showing as checked when
    // nothing is linked.
    const bool isLinked = linked != 0 && qso.Number == linked;
    if (role == Qt::CheckStateRole && index.column() == Number)
        return isLinked ? Qt::Checked : Qt::Unchecked;
    // Recursing with DisplayRole makes the tool tip exactly the shown text, including an empty
    // cell.
    if (role == Qt::ToolTipRole) // a text cut off at the column's edge shows in full
        return data(index, Qt::DisplayRole);
    if (role == Qt::AccessibleTextRole && index.column() == Number)
        return isLinked ? QStringLiteral("QSO %1, linked to this credit").arg(qso.Number)
                        : QStringLiteral("QSO %1").arg(qso.Number);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case Number:
        // A candidate with Number 0 shows an empty cell rather than "0".
        return qso.Number ? QString::number(qso.Number) : QString();
    case Call:
        return qso.Call;
    case Begin:
        return qso.Begin;
    case Band:
        return qso.Band;
    case Mode:
        return qso.Mode;
    case Dxcc:
        return qso.Dxcc;
    case Differences:
        return qso.Differences;
    default:
        return {};
    }
}

QVariant CandidateTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    // Headers is indexed by section, which the bounds test above keeps within 0..ColumnCount-1.
    return QString::fromLatin1(Headers[section]);
}
