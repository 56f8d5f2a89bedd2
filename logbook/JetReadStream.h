#pragma once

#include <QString>

#include <cstdio>

// A read-only stdio stream over a database file for libmdb, which reads each page with a seek to
// the end (to learn the file's size), a seek to the page and a read: three or four system calls
// a page through a plain FILE. This stream reads the file in large chunks instead and keeps a
// few of them, so that a table scan, which moves on through the data pages and back to the
// usage map, costs one system call for many pages. The size is the file's size when opened.
class JetReadStream
{
public:
    // The stream, to be closed with fclose(); nullptr when the file cannot be opened or this
    // platform offers no such streams.
    static FILE* Open(const QString& path);
};
