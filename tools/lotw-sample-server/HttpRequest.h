#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// One request as the sample server received it.
struct HttpRequest
{
    QByteArray Method;
    QByteArray Target; // path and query, as sent
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;

    // The first header of that name (compared ignoring case); empty when absent.
    QByteArray Header(const QByteArray& name) const
    {
        for (const auto& header : Headers)
            if (header.first.compare(name, Qt::CaseInsensitive) == 0)
                return header.second;
        return {};
    }
};
