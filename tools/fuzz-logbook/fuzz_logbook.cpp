// libFuzzer target for the logbook reader. An input does not hold a whole database file (150 KB
// of random bytes would never get past page 0); it describes damage done to one of the fixtures:
//
//   byte 0        which fixture (modulo the number of fixtures)
//   bytes 1-2     if not 0: cut the file to that many pages (little-endian, modulo its pages)
//   byte 3        if odd: also cut the last page to a part (a size not a whole number of pages)
//   then 5 bytes  each: an offset into the file (4 bytes, little-endian, modulo its size) and a
//                 byte to XOR there
//
// The damaged copy goes to a file, as libmdb reads files; the reader must answer with a row list
// or a std::runtime_error, and neither crash nor trip a sanitizer. Any other exception is a bug
// and escapes, so libFuzzer reports it.

#include "TableCsv.h"

#include "logbook/JetTableReader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

const std::vector<QByteArray>& Fixtures()
{
    static const std::vector<QByteArray> fixtures = [] {
        std::vector<QByteArray> loaded;
        for (const char* name :
             {"small-v2000.mdb", "small-v2000-overflow.mdb", "small-v2000-deleted.mdb",
              "small-v2000-nocomp.mdb", "small-v2003.mdb"}) {
            QFile file(QStringLiteral(DXCC_FIXTURES_DIR "/") + QLatin1String(name));
            if (!file.open(QIODevice::ReadOnly))
                std::abort();
            loaded.push_back(file.readAll());
        }
        return loaded;
    }();
    return fixtures;
}

void RemoveScratchFile();

// The damaged copy, removed when the run ends.
const QString& ScratchFile()
{
    static const QString path =
        QDir::temp().filePath(QStringLiteral("fuzz-logbook-%1.mdb").arg(::getpid()));
    // Registered after the path is made, so that the removal runs before the path goes.
    static const bool removedAtExit = std::atexit(RemoveScratchFile) == 0;
    (void)removedAtExit;
    return path;
}

void RemoveScratchFile()
{
    QFile::remove(ScratchFile());
}

QByteArray Damage(const uint8_t* data, size_t size)
{
    const std::vector<QByteArray>& fixtures = Fixtures();
    QByteArray file = fixtures[size > 0 ? data[0] % fixtures.size() : 0];
    if (size >= 3) {
        const unsigned pages = unsigned(data[1] | data[2] << 8);
        if (pages != 0)
            file.truncate(qsizetype(pages % (file.size() / 4096) + 1) * 4096);
    }
    if (size >= 4 && (data[3] & 1))
        file.chop(1 + data[3] % 4000);
    for (size_t at = 4; at + 5 <= size && !file.isEmpty(); at += 5) {
        const uint32_t offset = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 |
                                uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 3]) << 24;
        file[qsizetype(offset % uint32_t(file.size()))] ^= char(data[at + 4]);
    }
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray file = Damage(data, size);
    {
        QFile out(ScratchFile());
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(file) != file.size())
            std::abort();
    }
    try {
        const std::vector<LogbookQso> qsos = ReadLogbookQsos(ScratchFile());
        for (const LogbookQso& qso : qsos) {
            if (qso.Page == 0 || qint64(qso.Page) * 4096 >= file.size())
                std::abort(); // a place outside the file
        }
    } catch (const std::runtime_error&) {
    }
    try {
        // Every column of every row, memo chains included, as the dump tool reads them.
        JetTableReader reader(ScratchFile(), QStringLiteral("QSOs"));
        QByteArray line;
        while (TableCsv::NextLine(reader, line)) {
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
