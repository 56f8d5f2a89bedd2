/*
 * Wraps the CreditTableModel, sorting by its SortRole and hiding rows through three filters that
 * all must pass: finding kind, new since the last download, and marked QSO rows. Each setter
 * stores its value and calls invalidateFilter, so filterAcceptsRow runs again for every source
 * row.
 */
#include "review/CreditFilterModel.h"

#include "review/CreditTableModel.h"

#include <QRegularExpression>

CreditFilterModel::CreditFilterModel(CreditTableModel& credits, QObject* parent)
    : QSortFilterProxyModel(parent), credits(credits)
{
    setSourceModel(&credits);
    setSortRole(CreditTableModel::SortRole);
}

QString CreditFilterModel::FindingKind(const QString& finding)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    // The QString copy keeps the argument unchanged, because replace works in place. Each run of
    // digits becomes a single "n", so "ERR: 12 QSO in log" gives "ERR: n QSO in log".
    return QString(finding).replace(digits, QStringLiteral("n"));
}

QStringList CreditFilterModel::FindingKinds() const
{
    QStringList kinds;
    // This reads every row of the source model, not only the rows the filters currently accept.
    for (int row = 0; row < credits.rowCount(); ++row)
        kinds << FindingKind(credits.Credit(row).Finding);
    kinds.removeDuplicates();
    kinds.sort();
    return kinds;
}

void CreditFilterModel::SetFindingKind(const QString& next)
{
    kind = next;
    invalidateFilter();
}

void CreditFilterModel::SetNewOnly(bool only)
{
    newOnly = only;
    invalidateFilter();
}

void CreditFilterModel::SetMarkedOnly(bool only)
{
    markedOnly = only;
    invalidateFilter();
}

bool CreditFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    const ReviewCredit& credit = credits.Credit(sourceRow);
    if (newOnly && !credit.NewSinceLastDownload)
        return false;
    if (markedOnly && !credit.MarkedQso)
        return false;
    // An empty kind accepts every finding; otherwise the row's normalised finding must equal the
    // stored kind exactly.
    return kind.isEmpty() || FindingKind(credit.Finding) == kind;
}
