#pragma once

#include "logbook/JetRowAddress.h"
#include "logbook/LogbookQso.h"
#include "reconcile/CreditFacts.h"
#include "reconcile/NearestCredits.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The report of the credits that need a look, a CSV file (UTF-8, header row, RFC 4180 quoting)
// beside the credit file: one row per credit that got an "ERR:" or "wrn:" line, with up to three
// nearest QSOs of the logbook and what differs, one row per QSO the logbook marks as credited
// that no credit matches (see MarkedQsoCheck) with up to three nearest credits of the file, and
// one row per logbook row that could not be read.
class MismatchReport
{
public:
    // A row: line, finding, call, date, time, band, mode, DXCC, confirmed by and logbook row,
    // then the cells of each nearest QSO (see QsoCells).
    static constexpr int CreditCells = 10;
    static constexpr int CellsPerQso = 7;
    static constexpr int NearestShown = 3;
    // A marked QSO's row: no line, the finding, the QSO's call, date, time, band, mode and DXCC,
    // the columns marked V, "QSO <number>", empty nearest QSOs, then the cells of each nearest
    // credit (see CreditCellsOf).
    static constexpr int CellsPerCredit = 8;
    static constexpr int FirstCreditCell = CreditCells + NearestShown * CellsPerQso;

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
    // finding: its words (e.g. "marked V, no credit"); nearest: the credits nearest first.
    void AddMarked(const QString& finding, const LogbookQso& qso,
                   const std::vector<const MatchedCredit*>& nearest);
    // The eight cells of a nearest credit: its line, call, begin, band, mode, DXCC, confirmed by
    // and the QSO it matched ("QSO 12", "none").
    static QStringList CreditCellsOf(const MatchedCredit& credit);

    int CreditRows() const { return creditRows; }
    int MarkedRows() const { return markedRows; }
    bool IsEmpty() const { return rows.isEmpty(); }
    // The whole file.
    QByteArray Csv() const;

private:
    QList<QStringList> rows;
    int creditRows = 0;
    int markedRows = 0;
};
