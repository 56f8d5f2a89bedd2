#pragma once

#include "review/ReviewCredit.h"

#include <QAbstractTableModel>

// The nearest QSOs of one credit: QSO number, call, begin, band, mode, DXCC and the
// differences in words. The QSO the credit is linked to is checked in the first column.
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

    // Shows the credit's candidates (a copy); none shows an empty table.
    void SetCredit(const ReviewCredit* credit);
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
};
