#include "engine/stream/track_hand_off.h"

#include "engine/finisher/track_finisher.h"

#include <mutex>

namespace {

std::mutex& BodyMutex() {
  static std::mutex mutex;
  return mutex;
}

TrackFinishBody& ReplacementBody() {
  static TrackFinishBody body;
  return body;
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
