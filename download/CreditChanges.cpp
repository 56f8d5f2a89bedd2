/*
 * Compares two credit files as sets of record lines: the lines after the header go into hash sets,
 * and each side's lines absent from the other become the new and missing lists. Describe reads a
 * record's ADIF-style fields to name a credit briefly, and LogLines writes a heading per list and
 * at most MaxListed descriptions under each.
 */
#include "download/CreditChanges.h"

#include "lotw/SingleLine.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// A record with none of the named fields is shown as its first 80 bytes.
constexpr qsizetype ShownLineLength = 80; // of a line that is no record
constexpr qsizetype DateLength = 8;       // YYYYMMDD

// The record lines of a credit file's lines: every non-empty line after the header, each once.
QSet<QByteArray> RecordSet(const QByteArrayList& lines)
{
    QSet<QByteArray> set;
    set.reserve(lines.size());
    // Index 0 is the header, so it is never compared.
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty())
            set.insert(lines[i]);
    return set;
}

// The lines of `lines` after the header that `other` lacks, each once, in their order.
QByteArrayList NotIn(const QByteArrayList& lines, const QSet<QByteArray>& other)
{
    QByteArrayList result;
    QSet<QByteArray> listed;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty() || other.contains(line) || listed.contains(line))
            continue;
        listed.insert(line);
        result << line;
    }
    return result;
}

// The fields "<NAME:length>value" of a record, names in upper case; what does not read as a
// field is passed over.
QHash<QByteArray, QByteArray> Fields(const QByteArray& record)
{
    QHash<QByteArray, QByteArray> fields;
    qsizetype at = 0;
    // Walks tag by tag: a field's value is the given number of bytes right after its ">", and the
    // search goes on after the value, so a "<" inside a value is not taken for a tag.
    while ((at = record.indexOf('<', at)) >= 0) {
        const qsizetype close = record.indexOf('>', at);
        if (close < 0)
            break;
        const QByteArray tag = record.mid(at + 1, close - at - 1);
        const qsizetype colon = tag.indexOf(':');
        at = close + 1;
        if (colon < 0)
            continue;
        bool ok = false;
        // "CALL:4" yields 4 and "QSO_DATE:8:D" yields 8; what follows a second colon is dropped.
        const qsizetype length = tag.mid(colon + 1).split(':').first().toLongLong(&ok);
        // A length that is no number, negative, or longer than the rest of the record leaves the
        // tag out; the walk goes on right after its ">".
        if (!ok || length < 0 || length > record.size() - at)
            continue;
        // A later field of the same name replaces the earlier one.
        fields.insert(tag.left(colon).toUpper(), record.mid(at, length));
        at += length;
    }
    return fields;
}

QByteArray DateText(const QByteArray& adifDate)
{
    // Only an eight-character date is reformatted: "20040506" becomes "2004-05-06"; any other is
    // kept as it stands.
    if (adifDate.size() != DateLength)
        return adifDate;
    return adifDate.left(4) + '-' + adifDate.mid(4, 2) + '-' + adifDate.mid(6, 2);
}

void AppendList(QByteArrayList& lines, const QByteArrayList& credits)
{
    // With 57 credits, 50 are described and then "... and 7 more" follows.
    const qsizetype shown = std::min<qsizetype>(credits.size(), CreditChanges::MaxListed);
    for (qsizetype i = 0; i < shown; ++i)
        lines << "    " + CreditChanges::Describe(credits[i]);
    if (credits.size() > shown)
        lines << "    ... and " + QByteArray::number(credits.size() - shown) + " more";
}

} // namespace

CreditChanges CreditChanges::Between(const QByteArrayList& older, const QByteArrayList& newer)
{
    CreditChanges changes;
    changes.added = NotIn(newer, RecordSet(older));
    changes.missing = NotIn(older, RecordSet(newer));
    return changes;
}

QByteArrayList CreditChanges::LogLines() const
{
    QByteArrayList lines;
    // The new list always gets a heading line, even when empty; the missing list only when it
    // holds credits.
    if (added.isEmpty())
        lines << "No credit is new since the last download.";
    else if (added.size() == 1)
        lines << "1 credit is new since the last download:";
    else
        lines << QByteArray::number(added.size()) + " credits are new since the last download:";
    AppendList(lines, added);
    if (missing.size() == 1)
        lines << "1 credit of the last download is not in this one:";
    else if (missing.size() > 1)
        lines << QByteArray::number(missing.size()) +
                     " credits of the last download are not in this one:";
    AppendList(lines, missing);
    return lines;
}

QByteArray CreditChanges::Describe(const QByteArray& record)
{
    const QHash<QByteArray, QByteArray> fields = Fields(record);
    QByteArrayList parts;
    for (const QByteArray& value : {fields.value("CALL"), DateText(fields.value("QSO_DATE")),
                                    fields.value("BAND"), fields.value("MODE")})
        if (!value.isEmpty())
            parts << value;
    if (fields.contains("DXCC"))
        parts << "DXCC " + fields.value("DXCC");
    // The tag's presence decides, not its value; LoTW wins when a record has both.
    if (fields.contains("LOTW_QSL_RCVD"))
        parts << "LoTW";
    else if (fields.contains("QSL_RCVD"))
        parts << "card";
    // SingleLine keeps even the raw fallback on one log line.
    if (parts.isEmpty())
        return SingleLine(record.left(ShownLineLength));
    return SingleLine(parts.join(' '));
}
