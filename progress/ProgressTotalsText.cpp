/*
 * Gives the six totals lines in a fixed order, each a label and a pointer to one array of counts,
 * for the table model and the HTML page. The lines also become a plain-text table with the labels
 * left-aligned, the counts right-aligned under their column names, and the Challenge line last.
 */
#include "progress/ProgressTotalsText.h"

#include <algorithm>

std::vector<ProgressTotalsLine> ProgressTotalsLines(const ProgressTotals& totals)
{
    // The pointers lead into the totals passed in, so the lines are only valid while that object
    // lives. The order is current before deleted, and within each: credited, credited + confirmed,
    // worked.
    return {{QStringLiteral("Current, credited"), &totals.Current.Credited},
            {QStringLiteral("Current, credited + confirmed"), &totals.Current.CreditedOrConfirmed},
            {QStringLiteral("Current, worked"), &totals.Current.Worked},
            {QStringLiteral("Deleted, credited"), &totals.Deleted.Credited},
            {QStringLiteral("Deleted, credited + confirmed"), &totals.Deleted.CreditedOrConfirmed},
            {QStringLiteral("Deleted, worked"), &totals.Deleted.Worked}};
}

QStringList ProgressTotalsText(const ProgressTotals& totals)
{
    const std::vector<ProgressTotalsLine> rows = ProgressTotalsLines(totals);
    qsizetype labelWidth = 0;
    // The label column is as wide as the longest label.
    for (const ProgressTotalsLine& row : rows)
        labelWidth = std::max(labelWidth, row.Label.size());
    QStringList lines;
    lines << QStringLiteral("DXCC progress: %1 current and %2 deleted entities")
                 .arg(totals.CurrentEntities)
                 .arg(totals.DeletedEntities);
    // Blank space over the labels, so that the column names line up with the counts.
    QString header = QString(labelWidth, u' ');
    std::array<qsizetype, ProgressColumns::Count> widths{};
    for (int column = 0; column < ProgressColumns::Count; ++column) {
        const QString name = ProgressColumns::CsvName(column);
        // A column is as wide as its name or its widest count. Example: a 2-character name and a
        // largest count of 1234 give a width of 4.
        qsizetype width = name.size();
        for (const ProgressTotalsLine& row : rows)
            width = std::max(width, QString::number((*row.Counts)[std::size_t(column)]).size());
        widths[std::size_t(column)] = width;
        header += u' ' + name.rightJustified(width);
    }
    lines << header;
    for (const ProgressTotalsLine& row : rows) {
        // Each column is led by one space, just like the header, so counts and names line up.
        QString line = row.Label.leftJustified(labelWidth);
        for (int column = 0; column < ProgressColumns::Count; ++column)
            line += u' ' + QString::number((*row.Counts)[std::size_t(column)])
                               .rightJustified(widths[std::size_t(column)]);
        lines << line;
    }
    // The Challenge line follows the table.
    lines << QStringLiteral("Challenge (160 to 6 m, current entities): %1 credited; the confirmed "
                            "QSOs not credited would add %2.")
                 .arg(totals.Challenge)
                 .arg(totals.ChallengeToAdd);
    return lines;
}
