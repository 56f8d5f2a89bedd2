#pragma once

#include "logbook/JetPageLayout.h"
#include "logbook/JetRowCodec.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

// The logbook fixtures of tests/data/logbooks, read in place (never changed), and helpers
// around them.
inline QString FixturePath(const QString& name)
{
    return QStringLiteral(DXCC_FIXTURES_DIR "/") + name;
}

inline QString TestDataPath(const QString& name)
{
    return QStringLiteral(DXCC_TEST_DATA "/logbook/") + name;
}

// Unpacks the fixture `xzName` into `dir` with xz -dc; returns the unpacked file's path. Where
// the tests run without xz (the Windows tests under Wine), their runner unpacks the fixtures
// beforehand into the folder that DXCC_UNPACKED_FIXTURES names, and a copy of that is made.
inline QString UnpackFixture(const QString& xzName, const QTemporaryDir& dir)
{
    const QString name = QString(xzName).remove(QStringLiteral(".xz"));
    QString target = dir.filePath(name);
    const QString unpacked = qEnvironmentVariable("DXCC_UNPACKED_FIXTURES");
    if (!unpacked.isEmpty()) {
        if (!QFile::copy(unpacked + QLatin1Char('/') + name, target))
            qFatal("%s is not in %s", qPrintable(name), qPrintable(unpacked));
        return target;
    }
    QProcess xz;
    xz.setStandardOutputFile(target);
    xz.start(QStringLiteral("xz"), {QStringLiteral("-dc"), FixturePath(xzName)});
    if (!xz.waitForFinished(-1) || xz.exitStatus() != QProcess::NormalExit || xz.exitCode() != 0)
        qFatal("xz -dc %s failed", qPrintable(xzName));
    return target;
}

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

inline void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A copy of small-v2000.mdb in `dir` whose table QSOs is named QSOx in the catalog, so the
// file is a sound Jet database without a QSOs table.
inline QString LogbookWithoutQsosTable(const QTemporaryDir& dir)
{
    QByteArray bytes = ReadAll(FixturePath(QStringLiteral("small-v2000.mdb")));
    const QByteArray name = QByteArray("Q\0S\0O\0s\0", 8);
    const qsizetype at = bytes.indexOf(name);
    if (at < 0 || bytes.indexOf(name, at + 1) >= 0)
        qFatal("the catalog name QSOs is not found once in small-v2000.mdb");
    bytes[at + 6] = 'x';
    const QString path = dir.filePath(QStringLiteral("no-qsos-table.mdb"));
    WriteAll(path, bytes);
    return path;
}

// "yyyy-MM-dd HH:mm:ss" as days since 1899-12-30 (dates from 1899-12-30 on).
inline double Days(const QString& text)
{
    // Date and time apart: QDateTime would consult the time zone for every value.
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid() || text.size() != 19)
        qFatal("bad date %s", qPrintable(text));
    const qint64 seconds =
        QDate(1899, 12, 30).daysTo(date) * 86400 + time.msecsSinceStartOfDay() / 1000;
    return double(seconds) / 86400.0;
}

// Runs `test` and checks that it throws std::runtime_error whose text contains `part`.
template <typename F> bool ThrowsWith(F&& test, const QString& part, QString* text = nullptr)
{
    try {
        test();
    } catch (const std::runtime_error& e) {
        const QString what = QString::fromUtf8(e.what());
        if (text)
            *text = what;
        return what.contains(part);
    }
    return false;
}

// Makes the row `row` of data page `page` in a Jet 4 file's bytes undecodable for libmdb: its
// first two bytes (the column count) become 0xFFFF.
inline void DamageRow(QByteArray& file, quint32 page, int row)
{
    const qsizetype pageAt = qsizetype(page) * JetPageSize;
    const qsizetype offsetAt = pageAt + JetPageLayout::RowOffsetsAt + 2 * row;
    const quint16 offset = quint16(quint8(file[offsetAt]) | quint8(file[offsetAt + 1]) << 8);
    const qsizetype rowAt = pageAt + (offset & JetPageLayout::RowOffsetMask);
    file[rowAt] = char(0xff);
    file[rowAt + 1] = char(0xff);
}
