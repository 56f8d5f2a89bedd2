#pragma once

#include <QByteArray>

class ProgressMatrix;

// The matrix as CSV (UTF-8, RFC 4180): one row per entity under the header
// "entity,name,deleted,Mixed,CW,Phone,Digital,160M,...,2M,SAT"; deleted "yes" or empty, each
// slot its state's letter (L, Q, C, W) or empty.
QByteArray ProgressCsv(const ProgressMatrix& matrix);
