#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QPair>
#include <QString>

// How the sample server is run: its accounts, where it logs, and the faults it is told to
// show. Faults match a part of a request's path and query (case-sensitive), or an award id.
struct ServerOptions
{
    QList<QPair<QByteArray, QByteArray>> Accounts; // user name, password
    QString RequestLogPath;                        // empty: no request log
    QList<QPair<QByteArray, double>> SlowPages;    // answer after this many seconds
    QByteArrayList Fail500;                        // answer "500 Internal Server Error"
    QByteArrayList Drop;                           // close the connection without an answer
    QByteArrayList Redirect;                       // redirect to the login form
    QByteArrayList BlankPage;                      // a page without any text that is looked for
    QByteArrayList NoHeading;                      // a detail page without its heading row
    QByteArrayList NoTable;                        // award ids whose list has no credits table
    QByteArrayList BadTable;                       // award ids whose list names it without the id
};
