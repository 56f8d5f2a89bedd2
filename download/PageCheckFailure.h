#pragma once

#include "adif/CodePage.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

// A page that failed its test. When the load itself had failed, reason says why, for a log
// line of its own.
class PageCheckFailure : public std::runtime_error
{
public:
    PageCheckFailure(const QByteArray& message, const QString& reason)
        : std::runtime_error(FromAnsi(message).toStdString()), reason(reason)
    {
    }
    QString reason;
};
