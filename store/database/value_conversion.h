// Conversions of RecordSet values to the numbers and texts the store hands
// out. NULL gives 0 or the empty text; a text that is no number fails with
// "Type mismatch" and a number beyond the target type with "Overflow" (both as
// StoreError). Fractions round to the nearest whole number, halves to even.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

bool IsNull(const QVariant& value);
qint32 ToLong(const QVariant& value);
qint16 ToInteger(const QVariant& value);
QString ToText(const QVariant& value);

// A stored date text ("yyyy-mm-dd hh:nn:ss", or a date alone) as a date;
// anything else fails with "Type mismatch".
QDateTime ToDate(const QString& text);
