#include "engine/finisher/quiet_point.h"

#include <algorithm>
#include <cmath>

namespace {

// Mean and standard deviation of n values read by `value(i)`.
template <class Value>
win::LONG LevelOf(std::size_t n, double silence, Value value) {
  if (n == 0) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += value(i);
  const double mean = sum / static_cast<double>(n);
  double squares = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double d = value(i) - mean;
    squares += d * d;
  }
  const double variance = squares / static_cast<double>(n);
  return static_cast<win::LONG>(std::sqrt(variance) + std::fabs(mean - silence));
}

}  // namespace

win::LONG BufferLevel(const std::uint8_t* data, std::size_t length, std::uint16_t bitsPerSample) {
  if (bitsPerSample == 8) {
    return LevelOf(length, 128.0, [data](std::size_t i) { return static_cast<double>(data[i]); });
  }
  return LevelOf(length / 2, 0.0, [data](std::size_t i) {
    return static_cast<double>(static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
  });
}

std::size_t ChooseQuietestBuffer(const std::vector<win::LONG>& levels, win::LONG maxLevel) {
  const std::size_t n = levels.size();
  const std::size_t window = std::max<std::size_t>(3 * n / 100, 1);

  double bestAverage = maxLevel;
  std::size_t bestWindow = 0;
  for (std::size_t start = 0; start < n; start += window) {
    const std::size_t end = std::min(start + window, n);
    double sum = 0;
    for (std::size_t i = start; i < end; ++i) sum += levels[i];
    const double average = sum / static_cast<double>(end - start + 1);
    if (average < bestAverage) {
      bestAverage = average;
      bestWindow = start;
    }
  }

  win::LONG bestLevel = maxLevel;
  std::size_t best = 0;
  for (std::size_t i = bestWindow; i < std::min(bestWindow + window, n); ++i) {
    if (levels[i] < bestLevel) {
      bestLevel = levels[i];
      best = i;
    }
  }
  return best;
}

bool FindQuietestPoint(media::SyncReader& reader, win::DWORD startSeconds, win::DWORD lengthSeconds,
                       std::uint16_t bitsPerSample, std::int64_t* time) {
  using media::SyncReader;
  const media::ReferenceTime start = static_cast<media::ReferenceTime>(startSeconds) * media::kUnitsPerSecond;
  const media::ReferenceTime duration = static_cast<media::ReferenceTime>(lengthSeconds) * media::kUnitsPerSecond;
  SyncReader::Sample sample;

  if (!reader.SetRange(start, duration)) return false;
  std::size_t count = 0;
  while (reader.GetNextSample(&sample) == SyncReader::ReadResult::kSample) ++count;

  std::vector<win::LONG> levels(count, 0);
  win::LONG maxLevel = 0;
  if (!reader.SetRange(start, duration)) return false;
  for (std::size_t i = 0; i < count && reader.GetNextSample(&sample) == SyncReader::ReadResult::kSample; ++i) {
    levels[i] = BufferLevel(sample.data, sample.length, bitsPerSample);
    maxLevel = std::max(maxLevel, levels[i]);
  }
  const std::size_t best = ChooseQuietestBuffer(levels, maxLevel);

  *time = 0;
  if (!reader.SetRange(start, duration)) return false;
  for (std::size_t i = 0; reader.GetNextSample(&sample) == SyncReader::ReadResult::kSample; ++i) {
    if (i == best) {
      *time = sample.time;
      break;
    }
  }
  return true;
}
