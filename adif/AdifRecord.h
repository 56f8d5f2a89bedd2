#pragma once

#include <QByteArray>
#include <QByteArrayList>

class QsoDetailList;

// One ADIF field "<NAME:length>value", the length counting bytes; empty when the value is empty.
QByteArray AdifField(const QByteArray& name, const QByteArray& value);

// Builds the credit record of one QSO from its detail rows and appends it as one line.
void AddCreditRecord(const QsoDetailList& qsoDetails, QByteArrayList& adifLines);
