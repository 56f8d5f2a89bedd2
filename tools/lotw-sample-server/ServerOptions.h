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
    // Requests that are refused a number of times before they are answered, as LoTW refuses
    // work when it is busy. Part matches the path and query; an empty part with a request
    // number picks whatever that request asks for.
    struct Refusal
    {
        QByteArray Part;
        int Nth = 0;      // with an empty Part: the Nth request received (from 1)
        int Status = 503; // 429, 502, 503 or 504; 0 resets the connection
        int Count = 1;    // how many requests for the target are refused
    };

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
    QList<Refusal> Refusals;
    int RetryAfterSeconds = -1;       // a Retry-After header on the refusals when 0 or more
    QByteArrayList Maintenance;       // a "503" maintenance page with its own title, every time
    bool CloseEachConnection = false; // one answer per connection, as a plain HTTP/1.0 server
    QList<QPair<QByteArray, QByteArray>> Misbehaviours; // kind, part: answer badly
    QByteArray OtherServer; // where the misbehaviours send the client ("http://127.0.0.1:N")
};
