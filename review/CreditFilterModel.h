#pragma once

#include <QSortFilterProxyModel>
#include <QStringList>

class CreditTableModel;

// The credit table sorted by any column and filtered by the kind of finding: the finding with
// each number in it written as "n" ("ERR: n QSO in log"), so that one choice covers all counts;
// and, when asked, to the credits that are new since the last download, or to the QSOs marked
// as credited that no credit matches.
class CreditFilterModel : public QSortFilterProxyModel
{
public:
    explicit CreditFilterModel(CreditTableModel& credits, QObject* parent = nullptr);

    static QString FindingKind(const QString& finding);
    // The kinds of the credits shown, sorted.
    QStringList FindingKinds() const;
    // Only credits of that kind from now on; empty: all.
    void SetFindingKind(const QString& kind);
    const QString& Kind() const { return kind; }
    // Only the credits new since the last download from now on, or all again.
    void SetNewOnly(bool only);
    bool NewOnly() const { return newOnly; }
    // Only the QSOs marked as credited that no credit matches from now on, or all again.
    void SetMarkedOnly(bool only);
    bool MarkedOnly() const { return markedOnly; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    CreditTableModel& credits;
    QString kind;
    bool newOnly = false;
    bool markedOnly = false;
};
