#include "logbook/JetTableReader.h"

#include "logbook/HugePages.h"
#include "logbook/RowTextCache.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// One of the text columns read, with the texts already decoded from it when it is a Text column
// (a Memo column's bytes in the row only point to its text).
struct TextColumn
{
    int Index = -1;
    bool Cached = false;
    RowTextCache Cache;

    void Read(const JetTableReader& reader, std::optional<QString>& value)
    {
        if (reader.IsNull(Index))
            return;
        if (!Cached) {
            value = reader.Text(Index);
            return;
        }
        const QByteArrayView bytes = reader.RowBytes(Index);
        if (const QString* known = Cache.Find(bytes)) {
            value = *known;
            return;
        }
        value = reader.Text(Index);
        Cache.Put(bytes, *value);
    }
};

} // namespace

std::vector<LogbookQso> ReadLogbookQsos(const QString& path, std::vector<JetRowAddress>* unreadable,
                                        bool* stationColumn)
{
    JetTableReader reader(path, QStringLiteral("QSOs"));
    // Call, Band, Mode, QSL_Rcvd, APP_DXKeeper_LotW_QSL_RCVD, Station_Callsign.
    auto columns = std::make_unique<std::array<TextColumn, 6>>();
    auto textColumn = [&](TextColumn& text, const char* name) {
        text.Index = reader.RequireColumn(QString::fromLatin1(name));
        const JetType type = reader.Columns()[size_t(text.Index)].Type;
        if (type != JetType::Text && type != JetType::Memo)
            Fail(QStringLiteral("Column %1 of table %2 in %3 is not a text column")
                     .arg(reader.Columns()[size_t(text.Index)].Name, reader.TableName(), path));
        text.Cached = type == JetType::Text;
    };
    auto& [call, band, mode, qslRcvd, lotwRcvd, station] = *columns;
    textColumn(call, "Call");
    textColumn(band, "Band");
    textColumn(mode, "Mode");
    textColumn(qslRcvd, "QSL_Rcvd");
    textColumn(lotwRcvd, "APP_DXKeeper_LotW_QSL_RCVD");
    const int begin = reader.RequireColumn(QStringLiteral("QSO_Begin"));
    if (reader.Columns()[size_t(begin)].Type != JetType::DateTime)
        Fail(QStringLiteral("Column %1 of table %2 in %3 is not a date/time column")
                 .arg(reader.Columns()[size_t(begin)].Name, reader.TableName(), path));
    // Columns the mismatch report shows: read when present and of the expected type.
    const auto optionalColumn = [&](const char* name, std::initializer_list<JetType> types) {
        const int index = reader.FindColumn(QString::fromLatin1(name));
        if (index < 0)
            return -1;
        const JetType type = reader.Columns()[size_t(index)].Type;
        return std::find(types.begin(), types.end(), type) != types.end() ? index : -1;
    };
    const std::initializer_list<JetType> integers = {JetType::Byte, JetType::Int, JetType::Long};
    const int number = optionalColumn("QSO_Number", integers);
    const int dxcc = optionalColumn("DXCCID", integers);
    station.Index = optionalColumn("Station_Callsign", {JetType::Text, JetType::Memo});
    station.Cached =
        station.Index >= 0 && reader.Columns()[size_t(station.Index)].Type == JetType::Text;

    std::vector<LogbookQso> qsos;
    // The stored count is only a hint: untouched room costs address space only, and room far
    // beyond the rows found is given back at the end.
    qsos.reserve(std::min<size_t>(reader.StoredRowCount(), 1 << 20));
    AdviseHugePages(qsos.data(), qsos.capacity() * sizeof(LogbookQso));
    while (reader.Next()) {
        LogbookQso& qso = qsos.emplace_back();
        call.Read(reader, qso.Call);
        band.Read(reader, qso.Band);
        mode.Read(reader, qso.Mode);
        if (!reader.IsNull(begin))
            qso.QsoBegin = reader.Number(begin);
        qslRcvd.Read(reader, qso.QslRcvd);
        lotwRcvd.Read(reader, qso.LotwQslRcvd);
        if (number >= 0 && !reader.IsNull(number))
            qso.Number = reader.Integer(number);
        if (dxcc >= 0 && !reader.IsNull(dxcc))
            qso.Dxcc = reader.Integer(dxcc);
        if (station.Index >= 0)
            station.Read(reader, qso.StationCallsign);
        qso.Page = reader.Page();
        qso.Row = reader.Row();
    }
    if (unreadable)
        *unreadable = reader.UnreadableRows();
    if (stationColumn)
        *stationColumn = station.Index >= 0;
    if (qsos.capacity() > 2 * qsos.size() + 1024)
        qsos.shrink_to_fit();
    return qsos;
}
