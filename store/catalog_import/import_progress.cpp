/*
 * Turns a download's byte count and an update file's line count into progress-bar maxima and
 * steps. LineProgress pairs the import maximum with its step, counts each line read, and advances
 * the bar by one on every step-th line until it reaches the maximum.
 */
#include "store/catalog_import/import_progress.h"

#include <algorithm>
#include <cmath>

namespace catalog_import {

namespace {

constexpr double kDownloadBlockBytes = 10000.0;
constexpr qint64 kMaximumImportSteps = 200;

}  // namespace

qint64 RoundHalfEven(double value) { return static_cast<qint64>(std::nearbyint(value)); }

qint32 DownloadProgressMaximum(qint64 fileSizeBytes) {
  if (fileSizeBytes < 1) return 1;
  // Under the default rounding mode, 25,000 bytes give 2.5 blocks and 15,000 bytes give 1.5, and
  // both round to 2.
  return static_cast<qint32>(RoundHalfEven(static_cast<double>(fileSizeBytes) / kDownloadBlockBytes));
}

qint32 ImportProgressMaximum(qint64 lineCount) { return static_cast<qint32>(std::min(lineCount, kMaximumImportSteps)); }

qint32 ImportProgressStep(qint64 lineCount) {
  const qint64 step = RoundHalfEven(static_cast<double>(lineCount) / static_cast<double>(kMaximumImportSteps));
  return static_cast<qint32>(std::max<qint64>(step, 1));
}

bool ProgressCounter::Advance() {
  if (value_ >= maximum_) return false;
  ++value_;
  return true;
}

bool LineProgress::LineRead() {
  ++linesRead_;
  return linesRead_ % step_ == 0 && counter_.Advance();
}

}  // namespace catalog_import
