// What the finisher needs to know of a work file before it cuts it.
#pragma once

#include "platform/media/sync_reader.h"
#include "platform/win/types.h"

#include <cstdint>

struct SourceProperties {
  win::DWORD durationSeconds = 0;  // whole seconds, truncated
  win::DWORD bitrate = 0;          // bits per second
  std::uint16_t bitsPerSample = 16;
  std::uint16_t channels = 0;  // these two stay 0 unless the decoded
  win::DWORD sampleRate = 0;   // format is a wave format
};

// Reads the duration and bitrate from the file's header and the decoded
// format from the reader's output. False when any of them is unavailable.
bool ReadSourceProperties(media::SyncReader& reader, SourceProperties* properties);
