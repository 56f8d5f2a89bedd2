/*
 * Exposes the CreditReview it owns as a flat table for views and for CreditFilterModel. SetReview
 * swaps in a new review inside a model reset. Link, Unlink, Unmark and UndoUnmark forward to the
 * review and then emit dataChanged for every column of the row, so an exception from the review
 * skips the signal. data serves display and accessible text, tool tips equal to the display text,
 * and SortRole values that sort numbers as numbers.
 */
#include "review/CreditTableModel.h"

namespace {

const char* const Headers[CreditTableModel::ColumnCount] = {
    "Line", "Finding", "Call",         "Date and time", "Band",
    "Mode", "DXCC",    "LoTW or card", "Linked QSO", "Marked QSO"};

QString DateAndTime(const ReviewCredit& credit)
{
    // An empty time gives only the date, with no trailing space.
    return credit.Time.isEmpty() ? credit.Date : credit.Date + u' ' + credit.Time;
}

} // namespace

CreditTableModel::CreditTableModel(QObject* parent) : QAbstractTableModel(parent) {}

CreditTableModel::~CreditTableModel() = default;

void CreditTableModel::SetReview(std::unique_ptr<CreditReview> next)
{
    beginResetModel();
    // The old review is destroyed here, between the reset signals, so no view reads it afterwards.
    review = std::move(next);
    endResetModel();
}

const ReviewCredit& CreditTableModel::Credit(int row) const
{
    // This needs a review to be set and a valid row; at() throws out_of_range otherwise.
    return review->Credits().at(std::size_t(row));
}

void CreditTableModel::Link(int row, qint64 qsoNumber)
{
    review->Link(std::size_t(row), qsoNumber);
    // The signal is sent only after the review call returns. It covers all columns because the
    // accessible and sort values of the row change along with it.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void CreditTableModel::Unlink(int row)
{
    review->Unlink(std::size_t(row));
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void CreditTableModel::Unmark(int row)
{
    review->Unmark(std::size_t(row));
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void CreditTableModel::UndoUnmark(int row)
{
    review->UndoUnmark(std::size_t(row));
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int CreditTableModel::rowCount(const QModelIndex& parent) const
{
    // Without a review the table has 0 rows, which also keeps data from calling Credit on a null
    // review.
    return parent.isValid() || !review ? 0 : int(review->Credits().size());
}

int CreditTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CreditTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ReviewCredit& credit = Credit(index.row());
    // Text that does not parse sorts as -1, before every real number; for example "" gives -1 and
    // "291" gives 291.
    const auto number = [](const QString& text) -> QVariant {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        return ok ? QVariant(value) : QVariant(qint64(-1));
    };
    if (role == SortRole) {
        switch (index.column()) {
        case Line:
            return credit.Line;
        case Dxcc:
            return number(credit.Dxcc);
        case LinkedQso:
            return credit.LinkedQso;
        case MarkedQso:
            return credit.MarkedQso;
        default:
            // The remaining columns sort by upper-cased display text, so the order ignores case.
            return data(index, Qt::DisplayRole).toString().toUpper();
        }
    }
    if (role == Qt::ToolTipRole) // a text cut off at the column's edge shows in full
        return data(index, Qt::DisplayRole);
    if (role == Qt::AccessibleTextRole && index.column() == LinkedQso)
        return credit.LinkedQso ? QStringLiteral("linked by hand to QSO %1").arg(credit.LinkedQso)
                                : QStringLiteral("not linked");
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case Line:
        return credit.MarkedQso ? QString() : QString::number(credit.Line);
    case Finding:
        return credit.Finding;
    case Call:
        return credit.Call;
    case DateTime:
        return DateAndTime(credit);
    case Band:
        return credit.Band;
    case Mode:
        return credit.Mode;
    case Dxcc:
        return credit.Dxcc;
    case ConfirmedBy:
        return credit.ConfirmedBy;
    case LinkedQso:
        return credit.LinkedQso ? QString::number(credit.LinkedQso) : QString();
    case MarkedQso:
        if (!credit.MarkedQso)
            return QString();
        // For example, QSO 16 with UnmarkAsked shows "16, unmarked at the next Write".
        return credit.UnmarkAsked
                   ? QStringLiteral("%1, unmarked at the next Write").arg(credit.MarkedQso)
                   : QString::number(credit.MarkedQso);
    default:
        return {};
    }
}

QVariant CreditTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    return QString::fromLatin1(Headers[section]);
}
