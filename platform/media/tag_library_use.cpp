#include "platform/media/tag_library_use.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace media::detail {
namespace {

// Longest wait of exit() for uses under way: writing a track's tags takes
// far less.
constexpr auto kExitWait = std::chrono::seconds(3);

struct Uses {
  std::mutex mutex;
  std::condition_variable ended;
  int running = 0;
  bool closed = false;
};

// Never destroyed: finishing threads count their uses here while exit() runs.
Uses& TheUses() {
  static auto* const uses = new Uses();
  return *uses;
}

// The uses the calling thread itself has open.
thread_local int t_ownUses = 0;

void CloseForExit() {
  Uses& uses = TheUses();
  std::unique_lock lock(uses.mutex);
  uses.closed = true;
  // A use of the thread that runs exit() cannot end while it waits here.
  uses.ended.wait_for(lock, kExitWait, [&uses] { return uses.running == t_ownUses; });
}

}  // namespace

TagLibraryUse::TagLibraryUse() {
  // Registered at the first use, when TagLib has made its own objects: exit()
  // runs its handlers newest first, so this one runs before TagLib's teardown.
  [[maybe_unused]] static const int registered = std::atexit(CloseForExit);
  Uses& uses = TheUses();
  std::lock_guard lock(uses.mutex);
  began_ = !uses.closed;
  if (!began_) return;
  ++uses.running;
  ++t_ownUses;
}

TagLibraryUse::~TagLibraryUse() {
  if (!began_) return;
  Uses& uses = TheUses();
  std::lock_guard lock(uses.mutex);
  --uses.running;
  --t_ownUses;
  uses.ended.notify_all();
}

}  // namespace media::detail
