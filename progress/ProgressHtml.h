#pragma once

#include <QByteArray>
#include <QString>

class ProgressMatrix;

// The matrix as one self-contained HTML page (UTF-8, its style inside, no script, nothing
// loaded from elsewhere): the legend, a row per entity with a letter and a colour per cell,
// the totals as the table's last rows and the Challenge line; printable on A4 and Letter (the
// header row repeats on every page, the colours print).
class ProgressHtml
{
public:
    // The file names the page names as its sources.
    QString CreditFileName, LogbookFileName;

    QByteArray Page(const ProgressMatrix& matrix) const;
};
