// Display texts of a cached track's details.
#pragma once

#include <QString>
#include <QVariant>

// Whole seconds as "h:mm:ss" (245 gives "0:04:05"); hours have no upper limit.
QString CacheDurationText(const QVariant& durationSec);

// Bits per second as kbit/s, the shortest decimal number with the system's
// decimal separator, then "K/sec" (44100 gives "44.1K/sec").
QString CacheBitrateText(const QVariant& bitsPerSecond);
