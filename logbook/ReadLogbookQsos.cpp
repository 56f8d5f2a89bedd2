#include "logbook/JetTableReader.h"

#include "logbook/HugePages.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// The texts last read from one Text column, by their bytes in the row. Band, mode and the QSL
// columns hold a handful of values: their rows share one QString each (implicitly shared, as
// copies are) instead of decoding and allocating the same text again and again.
class TextCache
{
public:
    const QString* Find(QByteArrayView bytes) const
    {
        const Entry& entry = Entries[Slot(bytes)];
        if (!entry.Used || entry.Size != bytes.size() ||
            std::memcmp(entry.Bytes.data(), bytes.data(), size_t(bytes.size())) != 0)
            return nullptr;
        return &entry.Text;
    }

    void Put(QByteArrayView bytes, const QString& text)
    {
        if (bytes.size() > qsizetype(sizeof(Entry::Bytes)))
            return;
        Entry& entry = Entries[Slot(bytes)];
        entry.Used = true;
        entry.Size = quint8(bytes.size());
        std::memcpy(entry.Bytes.data(), bytes.data(), size_t(bytes.size()));
        entry.Text = text;
    }

private:
    struct Entry
    {
        bool Used = false;
        quint8 Size = 0;
        std::array<char, 30> Bytes{};
        QString Text;
    };

    static size_t Slot(QByteArrayView bytes)
    {
        quint32 hash = 2166136261u; // FNV-1a
        for (const char c : bytes)
            hash = (hash ^ quint8(c)) * 16777619u;
        return (hash ^ hash >> 16) % 256;
    }

    std::array<Entry, 256> Entries;
};

} // namespace

std::vector<LogbookQso> ReadLogbookQsos(const QString& path)
{
    JetTableReader reader(path, QStringLiteral("QSOs"));
    auto textColumn = [&](const char* name) {
        const int column = reader.RequireColumn(QString::fromLatin1(name));
        const JetType type = reader.Columns()[size_t(column)].Type;
        if (type != JetType::Text && type != JetType::Memo)
            Fail(QStringLiteral("Column %1 of table %2 in %3 is not a text column")
                     .arg(reader.Columns()[size_t(column)].Name, reader.TableName(), path));
        return column;
    };
    const int call = textColumn("Call"), band = textColumn("Band"), mode = textColumn("Mode");
    const int qslRcvd = textColumn("QSL_Rcvd");
    const int lotwRcvd = textColumn("APP_DXKeeper_LotW_QSL_RCVD");
    const int begin = reader.RequireColumn(QStringLiteral("QSO_Begin"));
    if (reader.Columns()[size_t(begin)].Type != JetType::DateTime)
        Fail(QStringLiteral("Column %1 of table %2 in %3 is not a date/time column")
                 .arg(reader.Columns()[size_t(begin)].Name, reader.TableName(), path));

    // One cache for each column: the call sign repeats seldom, but a miss costs little.
    auto caches = std::make_unique<std::array<TextCache, 5>>();
    auto text = [&](int column, TextCache& cache, std::optional<QString>& value) {
        if (reader.IsNull(column))
            return;
        if (reader.Columns()[size_t(column)].Type != JetType::Text) {
            value = reader.Text(column);
            return;
        }
        const QByteArrayView bytes = reader.RowBytes(column);
        if (const QString* known = cache.Find(bytes)) {
            value = *known;
            return;
        }
        value = reader.Text(column);
        cache.Put(bytes, *value);
    };
    std::vector<LogbookQso> qsos;
    // The stored count is only a hint: untouched room costs address space only, and room far
    // beyond the rows found is given back at the end.
    qsos.reserve(std::min<size_t>(reader.StoredRowCount(), 1 << 20));
    AdviseHugePages(qsos.data(), qsos.capacity() * sizeof(LogbookQso));
    while (reader.Next()) {
        LogbookQso& qso = qsos.emplace_back();
        text(call, (*caches)[0], qso.Call);
        text(band, (*caches)[1], qso.Band);
        text(mode, (*caches)[2], qso.Mode);
        if (!reader.IsNull(begin))
            qso.QsoBegin = reader.Number(begin);
        text(qslRcvd, (*caches)[3], qso.QslRcvd);
        text(lotwRcvd, (*caches)[4], qso.LotwQslRcvd);
        qso.Page = reader.Page();
        qso.Row = reader.Row();
    }
    if (qsos.capacity() > 2 * qsos.size() + 1024)
        qsos.shrink_to_fit();
    return qsos;
}
