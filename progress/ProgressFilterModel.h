#pragma once

#include <QSortFilterProxyModel>

class ProgressTableModel;

// The matrix sorted by entity number or name and filtered: only the gaps (an entity with a
// confirmed or worked cell no credit fills), only the entities not credited in Mixed, only
// those whose name or number holds the search text. The totals rows stay below the entities,
// shown whatever the filters, in either order.
class ProgressFilterModel : public QSortFilterProxyModel
{
public:
    enum class SortKey
    {
        Number,
        Name
    };

    explicit ProgressFilterModel(ProgressTableModel& matrix, QObject* parent = nullptr);

    void SetSortKey(SortKey key);
    SortKey Key() const { return key; }
    void SetGapsOnly(bool on);
    void SetNotCreditedInMixed(bool on);
    // Case-insensitive, in the name, or the start of the number; empty: all.
    void SetSearch(const QString& text);

    // The entity rows shown (the totals rows left out).
    int EntityRows() const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:

    ProgressTableModel& matrix;
    SortKey key = SortKey::Number;
    bool gapsOnly = false;
    bool notCreditedInMixed = false;
    QString search;
};
