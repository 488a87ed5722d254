/*
 * Converts a QVariant to a whole number in two stages: ToWholeNumber maps each type to a rounded
 * double, then ToNumber checks it against the target type's range. NULL short-circuits to 0 before
 * either stage. Texts and dates have their own C-locale readers.
 */
#include "store/database/value_conversion.h"

#include "store/database/store_error.h"

#include <QLocale>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace {

// Every value as a whole number of the widest kind, before the range check.
double ToWholeNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Short:
      return static_cast<double>(value.toLongLong());
    case QMetaType::Double: {
      const double number = value.toDouble();
      if (!std::isfinite(number)) throw StoreError(kOverflow);
      // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; infinities and NaN fail
      // as Overflow.
      return std::nearbyint(number);
    }
    case QMetaType::Bool:
      // True counts as -1, so ToLong(true) returns -1.
      return value.toBool() ? -1.0 : 0.0;
    default: {
      const QString text = value.toString().trimmed();
      bool ok = false;
      // The text " 42 " reads as 42 here. "2.5" and "1e3" fail this reading and pass the C-locale
      // one below, giving 2 and 1000.
      const qlonglong whole = text.toLongLong(&ok);
      if (ok) return static_cast<double>(whole);
      const double number = QLocale::c().toDouble(text, &ok);
      if (!ok || !std::isfinite(number)) throw StoreError(kTypeMismatch);
      return std::nearbyint(number);
    }
  }
}

template <class Number>
Number ToNumber(const QVariant& value) {
  if (IsNull(value)) return 0;
  const double whole = ToWholeNumber(value);
  // 40000 passes for ToLong but is above 32767, so it fails ToInteger with Overflow.
  if (whole < std::numeric_limits<Number>::min() || whole > std::numeric_limits<Number>::max())
    throw StoreError(kOverflow);
  return static_cast<Number>(whole);
}

}  // namespace

bool IsNull(const QVariant& value) { return !value.isValid() || value.isNull(); }

qint32 ToLong(const QVariant& value) { return ToNumber<qint32>(value); }

qint16 ToInteger(const QVariant& value) { return ToNumber<qint16>(value); }

QString ToText(const QVariant& value) {
  if (IsNull(value)) return {};
  if (value.typeId() == QMetaType::Double)
    return QLocale::c().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
  return value.toString();
}

QDateTime ToDate(const QString& text) {
  const QStringList parts = text.trimmed().split(u' ', Qt::SkipEmptyParts);
  const QDate date = parts.isEmpty() ? QDate() : QDate::fromString(parts[0], QStringLiteral("yyyy-MM-dd"));
  QTime time(0, 0);
  if (parts.size() == 2) time = QTime::fromString(parts[1], QStringLiteral("HH:mm:ss"));
  // A date and a time give two parts, a date alone keeps midnight, and a third part fails.
  if (!date.isValid() || !time.isValid() || parts.size() > 2) throw StoreError(kTypeMismatch);
  // A wall-clock time without a zone, so no daylight-saving shift can change
  // the text on its way back.
  return QDateTime(date, time, QTimeZone::utc());
}
