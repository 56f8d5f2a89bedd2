/*
 * Runs mdb-export on a database file and parses its CSV, so tests can compare tables cell by cell.
 * Read sets ok only when the export finished with status 0 and produced at least one record. Cell
 * looks up a value by record key and column name, and Differences lists the changes between two
 * exports. Rows are keyed by their first cell.
 */
#pragma once

#include "HostTool.h"
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

// The cells of a table as Debian's mdb-export, an independent reader, sees them: the header
// row, then one row per record, keyed by the record's first cell.
struct LogbookExport
{
    static constexpr int ExportWaitMs = 240000;

    QStringList header;
    QMap<QString, QStringList> rows;
    bool ok = false;

    static LogbookExport Read(const QString& path, const QString& table = QStringLiteral("QSOs"))
    {
        LogbookExport result;
        QProcess export_;
        // -D sets the date format, so a date comes out as, for example, "2023-01-15 20:00:00".
        export_.start(QStringLiteral("mdb-export"),
                      {QStringLiteral("-D"), QStringLiteral("%Y-%m-%d %H:%M:%S"), path, table});
        // The 200,000-QSO fixture takes mdb-export under Wine on a loaded machine over a minute.
        if (!export_.waitForFinished(ExportWaitMs) || export_.exitCode() != 0)
            return result;
        const QList<QStringList> records =
            ParseCsv(QString::fromUtf8(HostTool::ConsoleText(export_.readAllStandardOutput())));
        if (records.isEmpty())
            return result;
        result.header = records.first();
        for (qsizetype i = 1; i < records.size(); ++i)
            result.rows.insert(records[i].value(0), records[i]);
        result.ok = true;
        return result;
    }

    QString Cell(const QString& key, const QString& column) const
    {
        const qsizetype c = header.indexOf(column);
        // An unknown column gives "<no column>", while an unknown key or a short row gives an
        // empty string.
        return c < 0 ? QStringLiteral("<no column>") : rows.value(key).value(c);
    }

    // "key/column: before -> after" for every cell that differs.
    static QStringList Differences(const LogbookExport& a, const LogbookExport& b)
    {
        QStringList out;
        if (a.header != b.header)
            out << QStringLiteral("header");
        // Rows found only in b are reported by the second loop.
        for (auto it = a.rows.cbegin(); it != a.rows.cend(); ++it) {
            const QStringList other = b.rows.value(it.key());
            if (!b.rows.contains(it.key())) {
                out << it.key() + QStringLiteral(": row gone");
                continue;
            }
            // Compares over the length of a's row; a cell that b lacks reads as empty.
            for (qsizetype c = 0; c < it->size(); ++c)
                if (it->value(c) != other.value(c))
                    out << QStringLiteral("%1/%2: %3 -> %4")
                               .arg(it.key(), a.header.value(c), it->value(c), other.value(c));
        }
        for (auto it = b.rows.cbegin(); it != b.rows.cend(); ++it)
            if (!a.rows.contains(it.key()))
                out << it.key() + QStringLiteral(": row added");
        return out;
    }

    // Inside quotes, a doubled quote is one quote, and commas and newlines are kept. Outside
    // quotes, a comma ends a cell, LF ends a record and CR is dropped. Example: a,"b""c" gives the
    // cells a and b"c.
    static QList<QStringList> ParseCsv(const QString& text)
    {
        QList<QStringList> records;
        QStringList record;
        QString cell;
        bool quoted = false;
        // Marks that the current record has content, so text ending in a newline yields no extra
        // empty record.
        bool any = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar ch = text[i];
            if (quoted) {
                if (ch == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else if (ch == u'"') {
                    quoted = false;
                } else {
                    cell += ch;
                }
            } else if (ch == u'"') {
                quoted = true;
                any = true;
            } else if (ch == u',') {
                record << cell;
                cell.clear();
            } else if (ch == u'\n') {
                record << cell;
                records << record;
                record.clear();
                cell.clear();
                any = false;
            } else if (ch != u'\r') {
                cell += ch;
                any = true;
            }
        }
        // Keeps a final record that has no closing newline.
        if (any || !record.isEmpty()) {
            record << cell;
            records << record;
        }
        return records;
    }
};
