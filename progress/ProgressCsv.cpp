/*
 * Turns the matrix into CSV text: a header row, then one row per entity with its cells in column
 * order, so each letter stands under its column's CsvName.
 */
#include "progress/ProgressCsv.h"

#include "progress/ProgressMatrix.h"

#include "reconcile/CsvText.h"

QByteArray ProgressCsv(const ProgressMatrix& matrix)
{
    QStringList header = {QStringLiteral("entity"), QStringLiteral("name"),
                          QStringLiteral("deleted")};
    for (int column = 0; column < ProgressColumns::Count; ++column)
        header << ProgressColumns::CsvName(column);
    QString text = CsvRow(header);
    for (const ProgressRow& row : matrix.Rows()) {
        QStringList cells = {QString::number(row.Entity), row.Name,
                             row.Deleted ? QStringLiteral("yes") : QString()};
        for (const CellState state : row.Cells)
            cells << CellStates::Letter(state);
        text += CsvRow(cells);
    }
    return text.toUtf8();
}
