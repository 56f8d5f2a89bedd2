#pragma once

#include "../logbook/LogbookFixtures.h"

#include "logbook/JetLogbook.h"
#include "logbook/JetPageWriter.h"
#include "reconcile/CreditReconciliation.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <exception>
#include <vector>

// One record line as a download writes it; an empty value leaves its field out.
inline QByteArray Credit(const QByteArray& call, const QByteArray& date, const QByteArray& time,
                         const QByteArray& band, const QByteArray& mode, bool paper = false,
                         const QByteArray& dxcc = "291")
{
    const auto field = [](const QByteArray& name, const QByteArray& value) {
        return value.isEmpty() ? QByteArray()
                               : "<" + name + ":" + QByteArray::number(value.size()) + ">" + value;
    };
    return field("CALL", call) + field("QSO_DATE", date) + field("TIME_ON", time) +
           field("BAND", band) + field("MODE", mode) + field("DXCC", dxcc) +
           field(paper ? "QSL_RCVD" : "LOTW_QSL_RCVD", "V") + "<CREDIT_GRANTED:4>DXCC<EOR>";
}

// A writable copy of the small fixture logbook in dir, as log.mdb; empty if it cannot be made.
inline QString CopyOfSmallLogbook(const QTemporaryDir& dir)
{
    const QString logbook = dir.filePath(QStringLiteral("log.mdb"));
    if (!QFile::copy(FixturePath(QStringLiteral("small-v2000.mdb")), logbook))
        return {};
    QFile(logbook).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return logbook;
}

// Runs the reconciliation; the error's text, or empty.
inline QString RunReconciliation(CreditReconciliation& job, const QString& creditFile,
                                 const QString& logbook, bool checkOnly)
{
    try {
        job.ReconcileLogbook(creditFile, logbook, checkOnly);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Whether `line` is one of the lines a Write adds before its summary: where the backup went and
// how many QSOs it marked.
inline bool IsWriteTally(const QString& line)
{
    return line.startsWith(QStringLiteral("Backup: ")) ||
           line.endsWith(QStringLiteral("; the logbook was left as it was.")) ||
           line.contains(QStringLiteral(" marked now; "));
}

// A reconciliation's log without the opening line, its two empty lines and (for "Write") the
// lines of IsWriteTally().
inline QStringList FindingLines(const QStringList& log)
{
    QStringList lines = log.mid(3);
    lines.removeIf(IsWriteTally);
    return lines;
}

// A file's bytes; "(no file)" when it cannot be read.
inline QByteArray TestFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

inline void WriteTestFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A text cell of the logbook's table QSOs to change before a test's run, as another program
// would: the row by its QSO number.
struct CellEdit
{
    qint64 Qso;
    QString Column, Value;
};

inline void SetCells(const QString& logbook, const QList<CellEdit>& changes)
{
    const std::vector<LogbookQso> qsos = JetLogbook(logbook, false).Qsos();
    QStringList columns;
    for (const CellEdit& change : changes)
        columns << change.Column;
    columns.removeDuplicates();
    JetPageWriter writer(logbook, QStringLiteral("QSOs"), columns);
    for (const CellEdit& change : changes)
        for (const LogbookQso& qso : qsos)
            if (qso.Number == change.Qso)
                writer.SetText(qso.Page, qso.Row, change.Column, change.Value, {});
    writer.Flush();
}
