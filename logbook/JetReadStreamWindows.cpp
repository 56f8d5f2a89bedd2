#include "logbook/JetReadStream.h"

// The C library of Windows has no streams of one's own functions: libmdb reads through its own
// FILE there.
FILE* JetReadStream::Open(const QString&)
{
    return nullptr;
}
