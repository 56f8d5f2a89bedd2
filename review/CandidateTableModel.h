#pragma once

#include "review/ReviewCredit.h"

#include <QAbstractTableModel>

// The nearest QSOs of one credit: QSO number, call, begin, band, mode, DXCC and the
// differences in words. The QSO the credit is linked to is checked in the first column. A
// credit without any shows one row that says why (NoneNear), no QSO. Every cell's tool tip is
// its whole text.
class CandidateTableModel : public QAbstractTableModel
{
public:
    enum Column
    {
        Number,
        Call,
        Begin,
        Band,
        Mode,
        Dxcc,
        Differences,
        ColumnCount
    };

    explicit CandidateTableModel(QObject* parent = nullptr);

    static const QString NoneNear;

    // Shows the credit's candidates (a copy); no credit shows an empty table.
    void SetCredit(const ReviewCredit* credit);
    // Whether the row is a QSO, not the row saying that there is none.
    bool IsCandidate(int row) const { return row >= 0 && std::size_t(row) < candidates.size(); }
    bool ShowsNoneNear() const { return hasCredit && candidates.empty(); }
    const ReviewCandidate& Candidate(int row) const { return candidates.at(std::size_t(row)); }
    qint64 LinkedQso() const { return linked; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<ReviewCandidate> candidates;
    qint64 linked = 0;
    bool hasCredit = false;
};
