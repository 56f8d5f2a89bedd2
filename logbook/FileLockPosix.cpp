#include "logbook/FileLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// flock() locks belong to the open file description: a second open of the same file, in this
// process or another, is a second holder, and closing the file (or the death of the process)
// releases the lock.

namespace {

constexpr std::intptr_t NotOpen = -1;

} // namespace

FileLock::FileLock(const QString& path)
    : Path(path), Handle(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
{
}

FileLock::~FileLock()
{
    if (Handle != NotOpen)
        ::close(int(Handle));
}

bool FileLock::IsOpen() const
{
    return Handle != NotOpen;
}

bool FileLock::TryLock(Mode mode)
{
    const int operation = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    for (;;) {
        if (::flock(int(Handle), operation) == 0)
            return true;
        if (errno == EWOULDBLOCK)
            return false;
        if (errno != EINTR)
            throw std::runtime_error(QStringLiteral("Cannot lock the logbook \"%1\": %2")
                                         .arg(Path, QString::fromLocal8Bit(std::strerror(errno)))
                                         .toStdString());
    }
}
