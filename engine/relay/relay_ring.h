// The relay ring: one byte ring per process between the stream reader, which
// writes every audio byte into it while a relay client is being fed, and the
// relay's client threads, which drain it. Every access is made under the
// streaming Application's m_cs (through its ...RelayRing members).
#pragma once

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

// The process-wide ring. Callers hold the streaming Application's m_cs.
RelayRing& TheRelayRing();

// Frees the ring's buffer; the library calls it when it loads and unloads.
void FreeRelayRing();
