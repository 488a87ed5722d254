// The process-wide relay ring and the Application members that use it. The
// stream reader never waits for the relay: a write takes what fits and drops
// the rest.
#include "engine/relay/relay_ring.h"

#include "engine/application/application.h"

#include <algorithm>
#include <cstring>
#include <new>

// Ring and lock are never destroyed: the stream and relay threads use them
// while exit() runs the destructors of statics. The library's exit step only
// gives the ring's buffer back, under the lock.
RelayRing& TheRelayRing() {
  static auto* const ring = new RelayRing();
  return *ring;
}

win::CriticalSection& RelayRingLock() {
  static auto* const lock = new win::CriticalSection();
  return *lock;
}

void FreeRelayRing() {
  win::Lock lock(RelayRingLock());
  RelayRing& ring = TheRelayRing();
  ring.pBase.reset();
  ring.nCapacity = 0;
  ring.nCount = 0;
  ring.pRead = ring.pWrite = nullptr;
}

namespace {

void EmptyRing(RelayRing& ring) {
  ring.nCount = 0;
  ring.pRead = ring.pWrite = ring.pBase.get();
}

// Advances a position by `length` bytes, wrapping from the buffer's end.
char* Advance(const RelayRing& ring, char* position, win::LONG length) {
  position += length;
  if (position == ring.pBase.get() + ring.nCapacity) position = ring.pBase.get();
  return position;
}

}  // namespace

void Application::ResetRelayRing(LONG capacity) {
  win::Lock lock(RelayRingLock());
  RelayRing& ring = TheRelayRing();
  FreeRelayRing();
  // A station without a usable bitrate still plays live through the relay.
  if (capacity <= 0) capacity = kRelayFallbackCapacity;
  ring.pBase.reset(new (std::nothrow) char[static_cast<std::size_t>(capacity)]);
  ring.nCapacity = ring.pBase ? capacity : 0;
  EmptyRing(ring);
}

void Application::WriteRelayRing(const char* data, LONG length) {
  win::Lock lock(RelayRingLock());
  if (!m_bRelayFeeding || length <= 0) return;
  RelayRing& ring = TheRelayRing();
  LONG remaining = std::min(length, ring.nCapacity - ring.nCount);
  while (remaining > 0) {
    const LONG untilEnd = static_cast<LONG>(ring.pBase.get() + ring.nCapacity - ring.pWrite);
    const LONG piece = std::min(remaining, untilEnd);
    std::memcpy(ring.pWrite, data, static_cast<std::size_t>(piece));
    ring.pWrite = Advance(ring, ring.pWrite, piece);
    ring.nCount += piece;
    data += piece;
    remaining -= piece;
  }
}

void Application::ReadRelayRing(char* buffer, LONG* count) {
  win::Lock lock(RelayRingLock());
  RelayRing& ring = TheRelayRing();
  *count = 0;
  if (!ring.pBase) return;
  *count = ring.nCount;
  while (ring.nCount > 0) {
    const LONG untilEnd = static_cast<LONG>(ring.pBase.get() + ring.nCapacity - ring.pRead);
    const LONG piece = std::min(ring.nCount, untilEnd);
    std::memcpy(buffer, ring.pRead, static_cast<std::size_t>(piece));
    ring.pRead = Advance(ring, ring.pRead, piece);
    ring.nCount -= piece;
    buffer += piece;
  }
}

void Application::StartRelayFeed() {
  win::Lock lock(RelayRingLock());
  m_bRelayFeeding = 1;
}

void Application::StopRelayFeed() {
  win::Lock lock(RelayRingLock());
  m_bRelayFeeding = 0;
  EmptyRing(TheRelayRing());
}
