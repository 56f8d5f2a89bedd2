/*
 * Gives each open handle one owner: moves pass it on and leave NoHandle behind, so the
 * destructor's Close() releases each handle once.
 */
#include "platform/NativeFile.h"

#include <utility>

NativeFile::~NativeFile()
{
    Close();
}

NativeFile::NativeFile(NativeFile&& other) noexcept
    : handle(std::exchange(other.handle, NoHandle)), error(std::move(other.error)),
      inUseElsewhere(other.inUseElsewhere)
{
}

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept
{
    if (this != &other) {
        // Releases the handle this object held before, which would otherwise leak.
        Close();
        handle = std::exchange(other.handle, NoHandle);
        error = std::move(other.error);
        inUseElsewhere = other.inUseElsewhere;
    }
    return *this;
}
