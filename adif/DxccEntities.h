#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// One DXCC entity of ADIF's DXCC Entity Code enumeration.
struct DxccEntity
{
    qint64 Code = 0;
    QString Name; // as ADIF spells it ("FED. REP. OF GERMANY")
    bool Deleted = false;
};

// ADIF's list of DXCC entities (adif/data/dxcc-entity-codes.csv, built into the program), by
// code. Code 0, ADIF's code for no entity, is none of them.
class DxccEntities
{
public:
    static const DxccEntities& Adif();
    // The ADIF version the list comes from ("3.1.6").
    static QString AdifVersion();

    // The entity of that code; nullptr for a code the list lacks.
    const DxccEntity* Find(qint64 code) const;
    // Its name; empty for a code the list lacks.
    QString NameOf(qint64 code) const;
    const std::vector<DxccEntity>& All() const { return entities; }

    // Reads the list from its CSV text (a header line, then "code,name,Y or empty").
    explicit DxccEntities(const QByteArray& csv);

private:
    std::vector<DxccEntity> entities; // ascending by code
};

// Whether a QSO's or credit's entity number names a DXCC entity: ADIF's 0 means none.
inline bool IsDxccEntity(qint64 code)
{
    return code > 0;
}
