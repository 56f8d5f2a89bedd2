#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

// A QSO of the logbook near a credit, as the review shows it.
struct ReviewCandidate
{
    qint64 Number = 0; // QSO_Number; 0 when the row has none
    QString Call, Begin, Band, Mode, Dxcc;
    QString Differences;   // in words, "nothing differs" for none
    bool SameCall = false; // its home call is the credit's: it may be linked
};

// A credit that needs a look: its row of the report, its record line in the credit file, its
// nearest QSOs and the QSO it is linked to by hand. Or a QSO the logbook marks as credited that
// no credit matches (MarkedQso set, Line 0): the QSO's call, date, band, mode and DXCC, the
// columns marked in ConfirmedBy, and its nearest credits as candidates that cannot be linked.
struct ReviewCredit
{
    int Line = 0;
    QString Finding, Call, Date, Time, Band, Mode, Dxcc, ConfirmedBy;
    QByteArray Record;
    std::vector<ReviewCandidate> Candidates; // nearest first
    qint64 LinkedQso = 0;                    // 0: not linked
    bool NewSinceLastDownload = false;       // its record was not in the file the download replaced
    qint64 MarkedQso = 0;                    // the marked QSO's number; 0: a credit
    bool UnmarkAsked = false;                // the next Write takes the QSO's mark back
};
