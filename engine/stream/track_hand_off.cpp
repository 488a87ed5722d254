#include "engine/stream/track_hand_off.h"

#include "engine/finisher/track_finisher.h"

#include <mutex>

namespace {

// Both never destroyed: a stream thread hands a track over while exit() runs
// the destructors of statics.
std::mutex& BodyMutex() {
  static auto* const mutex = new std::mutex();
  return *mutex;
}

TrackFinishBody& ReplacementBody() {
  static auto* const body = new TrackFinishBody();
  return *body;
}

}  // namespace

TrackFinishBody CurrentTrackFinishBody() {
  std::lock_guard lock(BodyMutex());
  if (ReplacementBody()) return ReplacementBody();
  return [](TrackJob* job) { return TrackFinishThreadProc(job); };
}

void SetTrackFinishBodyForTests(TrackFinishBody body) {
  std::lock_guard lock(BodyMutex());
  ReplacementBody() = std::move(body);
}
