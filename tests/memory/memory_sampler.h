// The process's resident memory over a long run, sampled from a thread of its
// own together with how far the run has come (the tracks cached so far). The
// memory held between the bursts of the finishing threads is the smallest
// sample of a stretch of the run; the long runs compare that of an early
// stretch with that of the last one.
#pragma once

#include "tests/e2e/support/process_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace memory_test {

// Once the first tracks went through (arenas, caches and buffers of every
// kind in use), the memory held between tracks must stay where it is; a leak
// of a few hundred kilobytes per track adds more than this over the hour.
constexpr std::int64_t kAllowedGrowthBytes = 8 << 20;

class MemorySampler {
 public:
  // `progress` is called from the sampling thread: it must be safe there.
  explicit MemorySampler(std::function<size_t()> progress)
      : progress_(std::move(progress)), thread_([this] {
          while (!stop_) {
            const Sample sample{progress_(), e2e::ResidentBytes()};
            {
              std::lock_guard lock(mutex_);
              samples_.push_back(sample);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
          }
        }) {}
  ~MemorySampler() { Stop(); }
  MemorySampler(const MemorySampler&) = delete;
  MemorySampler& operator=(const MemorySampler&) = delete;

  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  // The smallest resident size while the progress was in [from, to); 0 when
  // no sample fell there.
  std::int64_t LowestBetween(size_t from, size_t to) const {
    std::lock_guard lock(mutex_);
    std::int64_t lowest = 0;
    for (const Sample& sample : samples_) {
      if (sample.progress >= from && sample.progress < to && (lowest == 0 || sample.residentBytes < lowest)) {
        lowest = sample.residentBytes;
      }
    }
    return lowest;
  }

 private:
  struct Sample {
    size_t progress;
    std::int64_t residentBytes;
  };

  std::function<size_t()> progress_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<Sample> samples_;
  std::thread thread_;  // last: starts once everything it uses is there
};

// The memory at its lowest after tracks 10 to 20 of `tracks`, and after the
// last ten, printed; the later must not exceed the earlier by the allowed growth.
inline void ExpectNoGrowth(const MemorySampler& sampler, int tracks) {
  const std::int64_t early = sampler.LowestBetween(10, 20);
  const std::int64_t late = sampler.LowestBetween(tracks - 10, tracks);
  std::printf("resident memory: %.1f MB at its lowest after 10 to 20 tracks, %.1f MB after %d to %d\n",
              early / 1048576.0, late / 1048576.0, tracks - 10, tracks);
  ASSERT_GT(early, 0);
  ASSERT_GT(late, 0);
  EXPECT_LT(late - early, kAllowedGrowthBytes)
      << "resident memory grew from " << (early >> 20) << " MB to " << (late >> 20) << " MB";
}

}  // namespace memory_test
