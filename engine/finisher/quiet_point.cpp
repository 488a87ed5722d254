#include "engine/finisher/quiet_point.h"

#include <algorithm>
#include <cmath>

namespace {

// Mean and standard deviation of n whole values read by `value(i)`.
template <class Value>
win::LONG LevelOf(std::size_t n, double silence, Value value) {
  if (n == 0) return 0;
  // Summed as integers: every partial sum of 16-bit values stays far below
  // 2^53, where adding them as doubles one by one is just as exact.
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += value(i);
  const double mean = static_cast<double>(sum) / static_cast<double>(n);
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
    return LevelOf(length, 128.0, [data](std::size_t i) { return static_cast<int>(data[i]); });
  }
  return LevelOf(length / 2, 0.0, [data](std::size_t i) {
    return static_cast<int>(static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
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
  if (!reader.SetRange(start, duration)) return false;

  // Decoding is repeatable, so one pass gives the same buffers as separate
  // passes to count them, to measure them and to find the chosen one.
  std::vector<win::LONG> levels;
  std::vector<media::ReferenceTime> times;
  win::LONG maxLevel = 0;
  SyncReader::Sample sample;
  while (reader.GetNextSample(&sample) == SyncReader::ReadResult::kSample) {
    levels.push_back(BufferLevel(sample.data, sample.length, bitsPerSample));
    times.push_back(sample.time);
    maxLevel = std::max(maxLevel, levels.back());
  }
  const std::size_t best = ChooseQuietestBuffer(levels, maxLevel);
  *time = best < times.size() ? times[best] : 0;
  return true;
}
