#pragma once

#include "review/CreditReview.h"

#include <QAbstractTableModel>

#include <memory>

// The credits that need a look as a table: line, finding, call, date and time, band, mode,
// DXCC, LoTW or card, the QSO linked by hand, and for a QSO marked as credited that no credit
// matches, its number and whether the next Write unmarks it. Qt::UserRole gives the value to sort by
// (numbers for the line, DXCC and linked QSO), a cell's tool tip its whole text. Linking goes
// through the model, so that the table shows it at once.
class CreditTableModel : public QAbstractTableModel
{
public:
    enum Column
    {
        Line,
        Finding,
        Call,
        DateTime,
        Band,
        Mode,
        Dxcc,
        ConfirmedBy,
        LinkedQso,
        MarkedQso,
        ColumnCount
    };
    static constexpr int SortRole = Qt::UserRole;

    explicit CreditTableModel(QObject* parent = nullptr);
    ~CreditTableModel() override;

    // Shows the credits of a review from now on; none shows an empty table.
    void SetReview(std::unique_ptr<CreditReview> review);
    CreditReview* Review() const { return review.get(); }
    const ReviewCredit& Credit(int row) const;

    // As CreditReview::Link and Unlink, with the row updated.
    void Link(int row, qint64 qsoNumber);
    void Unlink(int row);
    // As CreditReview::Unmark and UndoUnmark, with the row updated.
    void Unmark(int row);
    void UndoUnmark(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::unique_ptr<CreditReview> review;
};
