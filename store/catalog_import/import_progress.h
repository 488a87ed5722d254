// The arithmetic of the catalog refresh dialog's progress bar: one step per
// downloaded block of 10,000 bytes, then at most 200 steps over the lines of
// the update file. The bar's minimum is always 1 and it starts at 1.
#pragma once

#include <QtGlobal>

namespace catalog_import {

inline constexpr qint32 kProgressMinimum = 1;

// Rounds to the nearest whole number, halves to the even neighbour.
qint64 RoundHalfEven(double value);

// The bar's maximum while downloading a file of this many bytes (1 for an unknown size).
qint32 DownloadProgressMaximum(qint64 fileSizeBytes);

// The bar's maximum while reading a file of this many lines: at most 200.
qint32 ImportProgressMaximum(qint64 lineCount);

// Every how many lines the bar moves on: the line count spread over 200 steps, at least 1.
qint32 ImportProgressStep(qint64 lineCount);

// A bar's value between its minimum and maximum; it moves on by one until it
// reaches the maximum.
class ProgressCounter {
 public:
  explicit ProgressCounter(qint32 maximum = kProgressMinimum) : maximum_(maximum) {}
  qint32 Maximum() const { return maximum_; }
  qint32 Value() const { return value_; }
  // True when the value moved (it was below the maximum).
  bool Advance();

 private:
  qint32 maximum_;
  qint32 value_ = kProgressMinimum;
};

// The bar while the file's lines are read: it moves on every `step` lines.
class LineProgress {
 public:
  explicit LineProgress(qint64 lineCount)
      : counter_(ImportProgressMaximum(lineCount)), step_(ImportProgressStep(lineCount)) {}
  const ProgressCounter& Counter() const { return counter_; }
  // Counts one more line read; true when the bar moved.
  bool LineRead();

 private:
  ProgressCounter counter_;
  qint32 step_;
  qint64 linesRead_ = 0;
};

}  // namespace catalog_import
