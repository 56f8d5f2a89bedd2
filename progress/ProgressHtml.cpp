/*
 * Builds the HTML page in one QString and returns it as UTF-8, which matches the page's meta
 * charset. The style sheet is a fixed text whose one placeholder receives a rule per shown cell
 * state. The page then has a paragraph naming the sources, a legend and the table, which has a
 * body of entity rows and a body of totals rows from ProgressTotalsLines. A Challenge paragraph
 * closes the page. Every text taken from data or file names passes through Escaped.
 */
#include "progress/ProgressHtml.h"

#include "progress/ProgressMatrix.h"
#include "progress/ProgressTotalsText.h"

#include "adif/DxccEntities.h"

namespace {

// %1 is the one placeholder that arg() fills. "100%;" in the print rules is not followed by a
// digit, so arg() leaves it alone.
const char* const Style = R"css(
body { font-family: "DejaVu Sans", Arial, Helvetica, sans-serif; font-size: 10pt; margin: 1em; }
h1 { font-size: 14pt; margin: 0 0 .3em; }
p { margin: .3em 0; }
table { border-collapse: collapse; }
th, td { border: 1px solid #999; padding: 1px 4px; text-align: center; }
th { background: #eee; font-weight: bold; }
td.entity { text-align: right; }
th.slot, td.cell, tbody.totals td { width: 2.2em; min-width: 2.2em; }
td.cell { font-weight: bold; }
td.name, th.label { text-align: left; white-space: nowrap; }
tr.deleted td.name { font-style: italic; }
tbody.totals th, tbody.totals td { background: #f6f6f6; font-weight: bold; }
tbody.totals tr:first-child > * { border-top: 2px solid #333; }
.legend span.cell { display: inline-block; min-width: 1.4em; border: 1px solid #999;
  text-align: center; font-weight: bold; margin: 0 .2em 0 .8em; }
td.cell, span.cell { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
%1
@page { margin: 10mm; }
@media print {
  body { font-size: 6.5pt; margin: 0; }
  h1 { font-size: 10pt; }
  table { width: 100%; }
  th, td { padding: 0 1px; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; page-break-inside: avoid; }
}
)css";

QString Escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

QString StateClass(CellState state)
{
    // Each state gets the class "s" followed by its letter. Empty gets the fixed suffix "E", which
    // the empty cells and the legend's last entry use.
    return QStringLiteral("s") + (state == CellState::Empty ? QStringLiteral("E")
                                                              : CellStates::Letter(state));
}

QString StateStyles()
{
    QString css;
    // One rule per shown state: its background colour, with white text where the state asks for
    // light text and black text otherwise.
    for (const CellState state : CellStates::Shown)
        css += QStringLiteral(".%1 { background: %2; color: %3; }\n")
                   .arg(StateClass(state), CellStates::Colour(state),
                        CellStates::LightText(state) ? QStringLiteral("#fff")
                                                     : QStringLiteral("#000"));
    return css;
}

} // namespace

QByteArray ProgressHtml::Page(const ProgressMatrix& matrix) const
{
    const ProgressTotals totals = matrix.Totals();
    QString html;
    // Only a size estimate, about 600 characters per entity row plus 8000 for the rest: 340 rows
    // reserve 212,000 characters. The string still grows past it if needed.
    html.reserve(qsizetype(matrix.Rows().size()) * 600 + 8000);
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                           "<meta name=\"viewport\" content=\"width=device-width, "
                           "initial-scale=1\">\n<title>DXCC progress</title>\n<style>");
    // fromLatin1 is enough because the style text is ASCII.
    html += QString::fromLatin1(Style).arg(StateStyles());
    html += QStringLiteral("</style>\n</head>\n<body>\n<h1>DXCC progress</h1>\n");
    html += QStringLiteral("<p class=\"source\">Credits: %1. Logbook: %2. %3 current and %4 "
                           "deleted entities; names from ADIF %5.</p>\n")
                .arg(Escaped(CreditFileName), Escaped(LogbookFileName),
                     QString::number(totals.CurrentEntities),
                     QString::number(totals.DeletedEntities), DxccEntities::AdifVersion());
    html += QStringLiteral("<p class=\"legend\">");
    // One legend sample per shown state, with its letter and meaning. The sample for an empty
    // cell, which has no letter, follows after the loop.
    for (const CellState state : CellStates::Shown)
        html += QStringLiteral("<span class=\"cell %1\">%2</span>%3 ")
                    .arg(StateClass(state), CellStates::Letter(state),
                         Escaped(CellStates::Meaning(state)));
    html += QStringLiteral("<span class=\"cell sE\">&nbsp;</span>%1</p>\n")
                .arg(Escaped(CellStates::Meaning(CellState::Empty)));

    html += QStringLiteral("<table id=\"matrix\">\n<thead>\n<tr><th scope=\"col\">Entity</th>"
                           "<th scope=\"col\" class=\"label\">Name</th>");
    // The heading text is the short caption; the title attribute carries the longer accessible
    // name as a hover text.
    for (int column = 0; column < ProgressColumns::Count; ++column)
        html += QStringLiteral("<th scope=\"col\" class=\"slot\" title=\"%1\">%2</th>")
                    .arg(Escaped(ProgressColumns::AccessibleName(column)),
                         Escaped(ProgressColumns::Caption(column)));
    html += QStringLiteral("</tr>\n</thead>\n<tbody class=\"entities\">\n");
    for (const ProgressRow& row : matrix.Rows()) {
        // The "deleted" class italicises the name cell through the style sheet, and the name also
        // gets " (deleted)".
        html += row.Deleted ? QStringLiteral("<tr class=\"deleted\">") : QStringLiteral("<tr>");
        html += QStringLiteral("<td class=\"entity\">%1</td><td class=\"name\">%2%3</td>")
                    .arg(QString::number(row.Entity), Escaped(row.Name),
                         row.Deleted ? QStringLiteral(" (deleted)") : QString());
        // Empty cells are written blank, with only the class sE.
        for (const CellState state : row.Cells)
            html += state == CellState::Empty
                        ? QStringLiteral("<td class=\"cell sE\"></td>")
                        : QStringLiteral("<td class=\"cell %1\">%2</td>")
                              .arg(StateClass(state), CellStates::Letter(state));
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</tbody>\n<tbody class=\"totals\">\n");
    // The totals get their own tbody. The style sheet gives its first row a thick top border that
    // parts it from the entities. Each line writes one count per column, so it lines up under the
    // column headings.
    for (const ProgressTotalsLine& line : ProgressTotalsLines(totals)) {
        html += QStringLiteral("<tr><th scope=\"row\" colspan=\"2\" class=\"label\">%1</th>")
                    .arg(Escaped(line.Label));
        for (const int count : *line.Counts)
            html += QStringLiteral("<td>%1</td>").arg(count);
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</tbody>\n</table>\n");
    html += QStringLiteral("<p class=\"challenge\">Challenge (160 to 6 m, current entities): "
                           "<strong>%1</strong> credited; the confirmed QSOs not credited would "
                           "add <strong>%2</strong>.</p>\n</body>\n</html>\n")
                .arg(QString::number(totals.Challenge), QString::number(totals.ChallengeToAdd));
    // UTF-8, as the page's meta tag declares.
    return html.toUtf8();
}
