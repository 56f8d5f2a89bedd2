/*
 * Builds the DXCC entity table from the CSV text linked into the program. Each line after the
 * header is parsed into a code, a name and a deleted flag, and the table is sorted by code so that
 * Find can search it by binary search. Adif builds the table on its first call, so a CSV that
 * cannot be read throws there.
 */
#include "adif/DxccEntities.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <stdexcept>

extern const char* const DxccEntityCodesCsv;

namespace {

// The version of ADIF that adif/data/dxcc-entity-codes.csv comes from.
const char* const ListVersion = "3.1.6";

QString Unquoted(QByteArray cell)
{
    // A quoted cell loses its outer quotes and each doubled quote becomes one, so a quoted "A, B"
    // gives A, B.
    if (cell.size() >= 2 && cell.startsWith('"') && cell.endsWith('"'))
        cell = cell.mid(1, cell.size() - 2).replace("\"\"", "\"");
    return QString::fromUtf8(cell);
}

} // namespace

DxccEntities::DxccEntities(const QByteArray& csv)
{
    const QList<QByteArray> lines = csv.split('\n');
    // Starting at 1 skips the header line. trimmed also drops a CR left by CR LF line ends, and
    // blank lines are passed over.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        // code,name,deleted: the name may hold commas (in quotes), the other two do not.
        const qsizetype first = line.indexOf(',');
        // Splitting at the first and last commas leaves any commas inside the name in place.
        const qsizetype last = line.lastIndexOf(',');
        bool ok = false;
        DxccEntity entity;
        entity.Code = line.left(first).toLongLong(&ok);
        // first < 0 means the line has no comma; last <= first means it has only one, so the
        // deleted column is missing.
        if (first < 0 || last <= first || !ok)
            throw std::runtime_error("Line " + std::to_string(i + 1) +
                                     " of the DXCC entity list cannot be read");
        entity.Name = Unquoted(line.mid(first + 1, last - first - 1));
        // Only an exact "Y" marks an entity as deleted.
        entity.Deleted = line.mid(last + 1) == "Y";
        entities.push_back(std::move(entity));
    }
    // Find's lower_bound needs this ascending order.
    std::sort(entities.begin(), entities.end(),
              [](const DxccEntity& a, const DxccEntity& b) { return a.Code < b.Code; });
}

const DxccEntities& DxccEntities::Adif()
{
    // Built on the first call and reused for every later one.
    static const DxccEntities list{QByteArray(DxccEntityCodesCsv)};
    return list;
}

QString DxccEntities::AdifVersion()
{
    return QString::fromLatin1(ListVersion);
}

const DxccEntity* DxccEntities::Find(qint64 code) const
{
    const auto at = std::lower_bound(entities.begin(), entities.end(), code,
                                     [](const DxccEntity& e, qint64 c) { return e.Code < c; });
    return at != entities.end() && at->Code == code ? &*at : nullptr;
}

QString DxccEntities::NameOf(qint64 code) const
{
    const DxccEntity* entity = Find(code);
    return entity ? entity->Name : QString();
}
