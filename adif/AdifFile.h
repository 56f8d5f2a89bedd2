#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// Writes every line followed by CR LF. The file is replaced as a whole: the text goes to a
// temporary file in the same folder, which is synced and then renamed over the target, so a
// failed save leaves the previous file as it was. Throws std::runtime_error with
// "Cannot create file <path>" or "Stream write error".
void SaveAdifLines(const QByteArrayList& lines, const QString& path);

// Replaces the list by the lines of the file. CR LF, a lone CR and a lone LF each end a line;
// a NUL byte ends the text. Throws std::runtime_error with "Cannot open file <path>" (the
// list keeps its content then).
void LoadAdifLines(QByteArrayList& lines, const QString& path);

// The lines of a credit file's text, cut as LoadAdifLines cuts them.
QByteArrayList AdifTextToLines(const QByteArray& text);

// Whether the lines hold no ADIF record at all (no "<EOR>", in any letter case): an empty file or
// a text file given as the credit file. The header line alone, which a download that found no
// credit writes, is a credit file.
bool HoldsNoCreditRecord(const QByteArrayList& lines);
