/*
 * Fills SourceProperties from an open reader: the duration and bitrate attributes first, then the
 * decoded output format.
 */
#include "engine/finisher/source_properties.h"

bool ReadSourceProperties(media::SyncReader& reader, SourceProperties* properties) {
  std::uint64_t duration = 0;
  std::uint64_t bitrate = 0;
  if (!reader.GetAttribute("Duration", &duration) || !reader.GetAttribute("Bitrate", &bitrate)) return false;
  // Integer division truncates, so 59.9 seconds gives 59.
  properties->durationSeconds = static_cast<win::DWORD>(duration / media::kUnitsPerSecond);
  properties->bitrate = static_cast<win::DWORD>(bitrate);
  // The 16 stays when the output has no wave format.
  properties->bitsPerSample = 16;

  media::MediaType output;
  if (!reader.GetOutputFormat(&output)) return false;
  if (output.hasWaveFormatEx) {
    properties->channels = output.wfx.nChannels;
    properties->sampleRate = output.wfx.nSamplesPerSec;
    properties->bitsPerSample = output.wfx.wBitsPerSample;
  }
  return true;
}
