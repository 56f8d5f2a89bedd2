#pragma once

#include "logbook/JetRowAddress.h"
#include "logbook/LogbookQso.h"
#include "reconcile/CreditFacts.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The report of the credits that need a look, a CSV file (UTF-8, header row, RFC 4180 quoting)
// beside the credit file: one row per credit that got an "ERR:" or "wrn:" line, with up to three
// nearest QSOs of the logbook and what differs, and one row per logbook row that could not be
// read.
class MismatchReport
{
public:
    // A row: line, finding, call, date, time, band, mode, DXCC, confirmed by and logbook row,
    // then the cells of each nearest QSO (see QsoCells).
    static constexpr int CreditCells = 10;
    static constexpr int CellsPerQso = 7;

    // "<credit file name without extension>-mismatches.csv" in the credit file's folder.
    static QString PathFor(const QString& creditFile);
    // The date (yyyy-MM-dd) and the time of day to the second (HH:mm:ss, 24:00:00 when it
    // rounds up to the next day) of a date-time in days since 1899-12-30, as the cells show them.
    static QString DateText(double days);
    static QString TimeText(double days);
    // The seven cells of a nearest QSO: QSO number, call, begin, band, mode, DXCC and the
    // differences in words ("nothing differs" for none).
    static QStringList QsoCells(const LogbookQso& qso, const QStringList& differences);

    // finding: the log line's prefix, e.g. "ERR: Not in log"; nearest: the QSOs nearest first,
    // each with its differences from the credit.
    void AddCredit(const QString& finding, const CreditFacts& credit,
                   const std::vector<std::pair<const LogbookQso*, QStringList>>& nearest);
    void AddUnreadable(const JetRowAddress& row);

    int CreditRows() const { return creditRows; }
    bool IsEmpty() const { return rows.isEmpty(); }
    // The whole file.
    QByteArray Csv() const;

private:
    QList<QStringList> rows;
    int creditRows = 0;
};
