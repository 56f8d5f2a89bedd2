#include "logbook/JetTableReader.h"

#include "logbook/HugePages.h"
#include "logbook/JetFileGuard.h"
#include "logbook/RowTextCache.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>

namespace {

// One of the text columns read, with the texts already decoded from it when it is a Text column
// (a Memo column's bytes in the row only point to its text). Repeats: the values come in runs,
// so the text of the row before is tried first.
struct TextColumn
{
    int Index = -1;
    bool Cached = false;
    bool Repeats = false;
    size_t Slot = 0; // of a Text column, the place of its bytes among those taken a row
    RowTextCache Cache;

    void Read(const JetTableReader& reader, std::span<const QByteArrayView> rowBytes,
              std::optional<QString>& value)
    {
        if (!Cached) {
            if (!reader.IsNull(Index))
                value = reader.Text(Index);
            return;
        }
        // The bytes are empty for NULL, and for the empty text.
        const QByteArrayView bytes = rowBytes[Slot];
        if (bytes.isEmpty() && reader.IsNull(Index))
            return;
        if (const QString* known = Repeats ? Cache.FindRepeated(bytes) : Cache.Find(bytes)) {
            value = *known;
            return;
        }
        value = reader.Text(Index);
        Cache.Put(bytes, *value);
    }
};

// One of the integer columns read (Byte, Int or Long), decoded from its bytes in the row; a
// value too short for its type goes to JetTableReader::Integer(), which tells of the damage.
struct IntegerColumn
{
    int Index = -1;
    JetType Type = JetType::Long;
    size_t Slot = 0;

    void Read(const JetTableReader& reader, std::span<const QByteArrayView> rowBytes,
              std::optional<qint64>& value) const
    {
        if (Index < 0)
            return;
        const QByteArrayView bytes = rowBytes[Slot];
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
        if (Type == JetType::Long && bytes.size() >= 4)
            value = qint32(quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 |
                           quint32(b[3]) << 24);
        else if (Type == JetType::Int && bytes.size() >= 2)
            value = qint16(quint16(b[0] | b[1] << 8));
        else if (Type == JetType::Byte && bytes.size() >= 1)
            value = b[0];
        else if (!reader.IsNull(Index))
            value = reader.Integer(Index);
    }
};

} // namespace

std::vector<LogbookQso> ReadLogbookQsos(const QString& path, std::vector<JetRowAddress>* unreadable,
                                        bool* stationColumn)
{
    JetTableReader reader(path, QStringLiteral("QSOs"));
    // Call, Band, Mode, QSL_Rcvd, APP_DXKeeper_LotW_QSL_RCVD, Station_Callsign, Country,
    // Propagation.
    auto columns = std::make_unique<std::array<TextColumn, 8>>();
    auto textColumn = [&](TextColumn& text, const char* name) {
        text.Index = reader.RequireColumn(QString::fromLatin1(name));
        const JetType type = reader.Columns()[size_t(text.Index)].Type;
        if (type != JetType::Text && type != JetType::Memo)
            JetFileGuard::NotALogbook(
                path, QStringLiteral("the column %1 of its table %2 holds no text")
                          .arg(reader.Columns()[size_t(text.Index)].Name, reader.TableName()));
        text.Cached = type == JetType::Text;
    };
    auto& [call, band, mode, qslRcvd, lotwRcvd, station, country, propagation] = *columns;
    textColumn(call, "Call");
    textColumn(band, "Band");
    textColumn(mode, "Mode");
    textColumn(qslRcvd, "QSL_Rcvd");
    textColumn(lotwRcvd, "APP_DXKeeper_LotW_QSL_RCVD");
    const int begin = reader.RequireColumn(QStringLiteral("QSO_Begin"));
    if (reader.Columns()[size_t(begin)].Type != JetType::DateTime)
        JetFileGuard::NotALogbook(
            path, QStringLiteral("the column %1 of its table %2 holds no dates and times")
                      .arg(reader.Columns()[size_t(begin)].Name, reader.TableName()));
    // Columns the mismatch report shows: read when present and of the expected type.
    const auto optionalColumn = [&](const char* name, std::initializer_list<JetType> types) {
        const int index = reader.FindColumn(QString::fromLatin1(name));
        if (index < 0)
            return -1;
        const JetType type = reader.Columns()[size_t(index)].Type;
        return std::find(types.begin(), types.end(), type) != types.end() ? index : -1;
    };
    const std::initializer_list<JetType> integers = {JetType::Byte, JetType::Int, JetType::Long};
    const auto integerColumn = [&](const char* name) {
        IntegerColumn column;
        column.Index = optionalColumn(name, integers);
        if (column.Index >= 0)
            column.Type = reader.Columns()[size_t(column.Index)].Type;
        return column;
    };
    IntegerColumn number = integerColumn("QSO_Number");
    IntegerColumn dxcc = integerColumn("DXCCID");
    const auto optionalText = [&](TextColumn& text, const char* name) {
        text.Index = optionalColumn(name, {JetType::Text, JetType::Memo});
        text.Cached = text.Index >= 0 && reader.Columns()[size_t(text.Index)].Type == JetType::Text;
    };
    optionalText(station, "Station_Callsign");
    station.Repeats = true; // most rows, if not all, carry the logbook's own call
    // The plan of what to submit names the entity and looks for satellite QSOs.
    optionalText(country, "Country");
    optionalText(propagation, "Propagation");
    propagation.Repeats = true; // mostly NULL or one value

    // The columns whose bytes in the row are taken at once for each row.
    std::vector<int> byteColumns;
    const auto takeBytes = [&](auto& column) {
        column.Slot = byteColumns.size();
        byteColumns.push_back(column.Index);
    };
    for (TextColumn& text : *columns)
        if (text.Cached)
            takeBytes(text);
    for (IntegerColumn* integer : {&number, &dxcc})
        if (integer->Index >= 0)
            takeBytes(*integer);
    std::vector<QByteArrayView> rowBytes(byteColumns.size());

    std::vector<LogbookQso> qsos;
    // The stored count is only a hint: untouched room costs address space only, and room far
    // beyond the rows found is given back at the end.
    qsos.reserve(std::min<size_t>(reader.StoredRowCount(), 1 << 20));
    AdviseHugePages(qsos.data(), qsos.capacity() * sizeof(LogbookQso));
    while (reader.Next()) {
        LogbookQso& qso = qsos.emplace_back();
        reader.RowBytes(byteColumns, rowBytes);
        call.Read(reader, rowBytes, qso.Call);
        band.Read(reader, rowBytes, qso.Band);
        mode.Read(reader, rowBytes, qso.Mode);
        if (!reader.IsNull(begin))
            qso.QsoBegin = reader.Number(begin);
        qslRcvd.Read(reader, rowBytes, qso.QslRcvd);
        lotwRcvd.Read(reader, rowBytes, qso.LotwQslRcvd);
        number.Read(reader, rowBytes, qso.Number);
        dxcc.Read(reader, rowBytes, qso.Dxcc);
        if (station.Index >= 0)
            station.Read(reader, rowBytes, qso.StationCallsign);
        if (country.Index >= 0)
            country.Read(reader, rowBytes, qso.Country);
        if (propagation.Index >= 0)
            propagation.Read(reader, rowBytes, qso.Propagation);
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
