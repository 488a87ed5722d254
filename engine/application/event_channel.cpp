/*
 * Hands engine events from worker threads to the window thread and holds each poster until its
 * event is done. Post queues a record and posts its message under one lock. On the window thread,
 * HandleMessage moves the oldest record into firing_, runs the sinks without the lock, then
 * signals the record. WindowDestroyed, Detach and ReleaseFiringPosters signal records early so
 * posters return.
 */
#include "engine/application/event_channel.h"

#include "engine/application/application_interface.h"
#include "engine/application/wait_with_messages.h"
#include "platform/win/waitable.h"

#include <algorithm>

using namespace tolvarine_stream;

// These are the only offsets from WM_ENGINE_EVENT that HandleMessage claims as its own.
bool IsEngineEventId(win::LONG dispid) {
  switch (dispid) {
    case kOnNewMedia:
    case kOnNewStation:
    case kOnFileCached:
    case kOnHaveStationURL:
    case kOnConnectionDropped:
    case kOnStationOffline:
    case kOnFileDeleted:
    case kOnReceivingMenuUpdate:
    case kOnMenuUpdateComplete:
      return true;
    default:
      return false;
  }
}

EventChannel::~EventChannel() { Detach(); }

void EventChannel::Attach(std::function<win::HWND()> window, FireFunction fire) {
  std::lock_guard lock(mutex_);
  window_ = std::move(window);
  fire_ = std::make_shared<FireFunction>(std::move(fire));
}

// Once the queue is emptied, later event messages are consumed without firing anything. Records
// being fired stay in firing_ until their sinks return.
void EventChannel::ForgetPendingLocked() {
  for (auto& record : queue_) win::SetEvent(record->done);
  queue_.clear();
  ReleaseFiringLocked();
}

void EventChannel::ReleaseFiringLocked() {
  for (auto& record : firing_) win::SetEvent(record->done);
}

void EventChannel::WindowDestroyed() {
  std::lock_guard lock(mutex_);
  ForgetPendingLocked();
}

void EventChannel::Detach() {
  std::lock_guard lock(mutex_);
  window_ = nullptr;
  fire_.reset();
  ForgetPendingLocked();
}

void EventChannel::ReleaseFiringPosters() {
  std::lock_guard lock(mutex_);
  ReleaseFiringLocked();
}

bool EventChannel::HandleMessage(win::UINT message) {
  // Messages at or below the base are refused first, so the unsigned subtraction never wraps.
  if (message <= WM_ENGINE_EVENT || !IsEngineEventId(static_cast<win::LONG>(message - WM_ENGINE_EVENT))) {
    return false;
  }
  std::shared_ptr<Record> record;
  std::shared_ptr<FireFunction> fire;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return true;  // forgotten when the window went
    // The oldest record is fired whatever dispid the message carried; Post's single lock keeps the
    // two orders the same.
    record = queue_.front();
    queue_.pop_front();
    firing_.push_back(record);
    // The copied pointer keeps the fire function alive if a sink calls Detach while it runs.
    fire = fire_;
  }
  // The sinks run without the lock: they may post, stop, or detach.
  const EngineEvent& event = record->event;
  if (fire && (!event.stillWanted || event.stillWanted())) (*fire)(event);
  std::lock_guard lock(mutex_);
  win::SetEvent(record->done);
  firing_.erase(std::find(firing_.begin(), firing_.end(), record));
  return true;
}

void EventChannel::Post(EngineEvent event) {
  const win::UINT message = WM_ENGINE_EVENT + static_cast<win::UINT>(event.dispid);
  auto record = std::make_shared<Record>(Record{std::move(event), win::CreateEvent(true, false)});
  {
    std::lock_guard lock(mutex_);
    const win::HWND window = window_ ? window_() : 0;
    if (window == 0) return;
    // Queue and message go in under one lock, so records are fired in the
    // order of their messages.
    queue_.push_back(record);
    if (!win::PostMessage(window, message, 0, 0)) {
      // The lock is still held, so nothing was queued after this record and popping the back
      // removes exactly it.
      queue_.pop_back();
      return;
    }
  }
  WaitWithMessages(record->done, win::INFINITE);
}
