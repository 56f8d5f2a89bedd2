#include "logbook/JetTableReader.h"

#include <stdexcept>

namespace {

[[noreturn]] void Fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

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

    auto text = [&](int column) -> std::optional<QString> {
        if (reader.IsNull(column))
            return std::nullopt;
        return reader.Text(column);
    };
    std::vector<LogbookQso> qsos;
    while (reader.Next()) {
        LogbookQso qso;
        qso.Call = text(call);
        qso.Band = text(band);
        qso.Mode = text(mode);
        if (!reader.IsNull(begin))
            qso.QsoBegin = reader.Number(begin);
        qso.QslRcvd = text(qslRcvd);
        qso.LotwQslRcvd = text(lotwRcvd);
        qso.Page = reader.Page();
        qso.Row = reader.Row();
        qsos.push_back(std::move(qso));
    }
    return qsos;
}
