#pragma once

#include <QByteArray>
#include <QByteArrayList>

// One QSO of a sample account as the server shows it in its credit lists and detail pages.
struct SampleCredit
{
    enum class Confirmation
    {
        Lotw,
        PaperQsl,
        None
    };

    QByteArray Id;                               // the detail page's qso number
    QByteArray Call;                             // the worked station
    QByteArray DateTime;                         // "YYYY-MM-DD hh:mm:ss", or the date alone
    QByteArray Band;                             // "20M"
    QByteArray Mode;                             // "SSB (PHONE)"
    QByteArray Dxcc;                             // "EXAMPLE ISLAND (123)"
    Confirmation Confirmed = Confirmation::Lotw; // None: listed, but not credited
    QByteArrayList Awards;                       // the award ids whose credit lists show it
};
