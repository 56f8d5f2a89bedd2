#pragma once

#include <QString>

// Access (and DXKeeper through it) keeps "<name>.ldb" beside a database while it has the database
// open; the name is compared without regard to case.
class AccessLockFile
{
public:
    // The path of the lock file beside `database`, or an empty text when there is none.
    static QString Find(const QString& database);
};
