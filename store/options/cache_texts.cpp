/*
 * Turns a cached track's stored seconds and bits per second into the texts that
 * FindCachedNeighbour puts into CachedTrack.
 */
#include "store/options/cache_texts.h"

#include "store/database/value_conversion.h"

#include <QLocale>

QString CacheDurationText(const QVariant& durationSec) {
  const qint32 seconds = ToLong(durationSec);
  const qint32 hours = seconds / 3600;
  const qint32 rest = seconds % 3600;
  return QStringLiteral("%1:%2:%3")
      .arg(hours)
      .arg(rest / 60, 2, 10, QLatin1Char('0'))
      .arg(rest % 60, 2, 10, QLatin1Char('0'));
}

QString CacheBitrateText(const QVariant& bitsPerSecond) {
  // Without a group separator, 1411200 gives "1411.2K/sec" rather than "1,411.2K/sec".
  QLocale locale = QLocale::system();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(ToLong(bitsPerSecond) / 1000.0, 'f', QLocale::FloatingPointShortest) +
         QStringLiteral("K/sec");
}
