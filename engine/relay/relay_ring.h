// The relay ring: one byte ring per process between the stream reader, which
// writes every audio byte into it while a relay client is being fed, and the
// relay's client threads, which drain it. Every access is made under the
// ring's own process-wide lock: two controls may stream at once.
#pragma once

#include "platform/win/critical_section.h"
#include "platform/win/types.h"

#include <memory>

struct RelayRing {
  std::unique_ptr<char[]> pBase;
  win::LONG nCapacity = 0;
  win::LONG nCount = 0;
  char* pRead = nullptr;
  char* pWrite = nullptr;
};

// Capacity given to the ring when the station names no usable bitrate: ten
// seconds at 320 kbit/s, so such stations still play live.
constexpr win::LONG kRelayFallbackCapacity = 400000;

// The process-wide ring. Callers hold RelayRingLock().
RelayRing& TheRelayRing();

// The one lock of the ring, of every control's feed flag and of the relays'
// client lists and transfer buffers. Taken after an Application's m_cs when
// both are held, never before it.
win::CriticalSection& RelayRingLock();

// Frees the ring's buffer; the library calls it when it loads and unloads.
void FreeRelayRing();
