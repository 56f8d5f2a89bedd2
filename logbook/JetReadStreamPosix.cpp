/*
 * On glibc, builds a read-only FILE with fopencookie from three callbacks over a Source: Read
 * copies bytes out of a small chunk cache, Seek only moves Source's position, and Close frees the
 * Source. Source holds the open file, its size taken once at open, the current position and four
 * 128 KiB chunks that are reused least recently used first, ranked by a counter bumped on each
 * read. On other platforms Open returns nullptr.
 */
#include "logbook/JetReadStream.h"

#if defined(__GLIBC__)

#include "platform/NativeFile.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

constexpr off64_t ChunkSize = 128 * 1024;

struct Chunk
{
    off64_t Start = -1;
    size_t Size = 0;
    unsigned long LastUse = 0;
    std::unique_ptr<char[]> Bytes;
};

struct Source
{
    NativeFile File;
    off64_t Size = 0;
    off64_t Position = 0;
    unsigned long Clock = 0;
    std::array<Chunk, 4> Chunks;

    // The chunk holding Position, read when none does; nullptr at the end of the file and on a
    // read error, which sets `failed`.
    Chunk* ChunkAtPosition(bool& failed)
    {
        for (Chunk& chunk : Chunks) {
            if (chunk.Start >= 0 && Position >= chunk.Start &&
                Position < chunk.Start + off64_t(chunk.Size))
                return &chunk;
        }
        // No chunk covers Position, so the one with the smallest LastUse is reused; chunks never
        // read yet have LastUse 0 and are filled first.
        Chunk& chunk =
            *std::min_element(Chunks.begin(), Chunks.end(),
                              [](const Chunk& a, const Chunk& b) { return a.LastUse < b.LastUse; });
        if (!chunk.Bytes)
            chunk.Bytes.reset(new char[ChunkSize]);
        // The chunk is marked empty before the read, so a failed or short read leaves no chunk
        // claiming old bytes.
        chunk.Start = -1;
        // Chunks start at multiples of ChunkSize: Position 200,000 reads from 131,072. Chunks
        // therefore never overlap, and one read serves every page in that block.
        const off64_t start = Position - Position % ChunkSize;
        const qint64 got = File.ReadAt(chunk.Bytes.get(), ChunkSize, start);
        failed = got < 0;
        if (got <= 0 || start + got <= Position)
            return nullptr; // the file has shrunk since it was opened, or cannot be read
        chunk.Start = start;
        chunk.Size = size_t(got);
        return &chunk;
    }
};

ssize_t Read(void* cookie, char* buffer, size_t size)
{
    auto* source = static_cast<Source*>(cookie);
    size_t done = 0;
    // Reading stops at the size taken at open: a read past it copies fewer bytes, and at the end
    // it copies none, which stdio reads as end of file.
    while (done < size && source->Position < source->Size) {
        bool failed = false;
        Chunk* chunk = source->ChunkAtPosition(failed);
        if (!chunk)
            return failed && done == 0 ? -1 : ssize_t(done);
        chunk->LastUse = ++source->Clock;
        const size_t offset = size_t(source->Position - chunk->Start);
        const size_t count = std::min(chunk->Size - offset, size - done);
        std::memcpy(buffer + done, chunk->Bytes.get() + offset, count);
        done += count;
        source->Position += off64_t(count);
    }
    return ssize_t(done);
}

int Seek(void* cookie, off64_t* offset, int whence)
{
    auto* source = static_cast<Source*>(cookie);
    off64_t base = 0;
    switch (whence) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        base = source->Position;
        break;
    case SEEK_END:
        base = source->Size;
        break;
    default:
        errno = EINVAL;
        return -1;
    }
    // Refuses a result below 0 (offset < -base); a position past Size is allowed, and reads there
    // return no bytes.
    if (*offset < -base) {
        errno = EINVAL;
        return -1;
    }
    source->Position = base + *offset;
    *offset = source->Position;
    return 0;
}

int Close(void* cookie)
{
    delete static_cast<Source*>(cookie);
    return 0;
}

} // namespace

FILE* JetReadStream::Open(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return nullptr;
    auto source = std::make_unique<Source>();
    if (!source->File.Open(path, NativeFile::Mode::Read))
        return nullptr;
    source->Size = source->File.Size();
    if (source->Size < 0)
        return nullptr;
    FILE* stream =
        fopencookie(source.get(), "r", cookie_io_functions_t{Read, nullptr, Seek, Close});
    // From here on, the stream owns the Source and frees it through Close; if fopencookie fails,
    // the unique_ptr frees it.
    if (stream)
        source.release();
    return stream;
}

#else

FILE* JetReadStream::Open(const QString&)
{
    return nullptr;
}

#endif
