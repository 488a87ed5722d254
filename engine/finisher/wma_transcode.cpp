/*
 * Encodes the kept range of a decoded work file into WMA. ChooseWmaFormat picks the encoder format
 * from the codec list and ChooseWriterInput picks the PCM input. CopySamples feeds the decoded
 * buffers to the writer. TranscodeToWma runs them in a fixed order: open the reader, choose and
 * set the profile and output name, set the input, begin writing, copy, end writing, then tag the
 * result and delete the work file.
 */
#include "engine/finisher/wma_transcode.h"

#include "engine/finisher/track_tags.h"

#include <unistd.h>

#include <limits>

namespace {

// Marks that no format has been chosen; checked after the search.
constexpr std::uint32_t kNoCodec = 9999;
constexpr const char* kStreamName = "Tolvarine";

}  // namespace

bool ChooseWmaFormat(media::CodecInfo& codecs, std::uint16_t channels, win::DWORD sampleRate,
                     std::uint16_t bitsPerSample, win::DWORD bitrate, media::StreamConfig* config) {
  std::uint32_t bestCodec = kNoCodec;
  std::uint32_t bestFormat = kNoCodec;
  // Starts at the maximum so the first fitting format is taken; the strict < below keeps earlier
  // codecs and formats on ties.
  std::uint32_t bestExcess = std::numeric_limits<std::uint32_t>::max();
  for (std::uint32_t codec = 0; codec < codecs.GetCodecInfoCount(); ++codec) {
    media::StreamConfig format;
    // A codec with no formats is skipped; only its format 0 is tested for the WMA v8 subtype.
    if (codecs.GetCodecFormatCount(codec) == 0) continue;
    if (!codecs.GetCodecFormat(codec, 0, &format)) return false;
    if (format.type.subtype != media::Subtype::kWMAudioV8) continue;
    // The format count is read again after these settings, not reused from the check above.
    if (!codecs.SetCodecEnumerationSetting(codec, "_PASSESUSED", 1) ||
        !codecs.SetCodecEnumerationSetting(codec, "_VBRENABLED", 0)) {
      return false;
    }
    const std::uint32_t count = codecs.GetCodecFormatCount(codec);
    for (std::uint32_t index = 0; index < count; ++index) {
      if (!codecs.GetCodecFormat(codec, index, &format)) return false;
      if (!format.type.hasWaveFormatEx) continue;
      const media::WaveFormatEx& wfx = format.type.wfx;
      // Example: source 2 channels, 16 bits, 44100 Hz, 128000 bps. A 2/16/44100/96000 format is
      // skipped; 2/16/44100/160000 spares 32000; 2/16/48000/128000 spares 0 and wins.
      if (wfx.nChannels != channels || wfx.wBitsPerSample != bitsPerSample || wfx.nSamplesPerSec < sampleRate ||
          format.bitrate < bitrate) {
        continue;
      }
      // Cannot wrap: lower bitrates were skipped above.
      if (format.bitrate - bitrate < bestExcess) {
        bestExcess = format.bitrate - bitrate;
        bestCodec = codec;
        bestFormat = index;
      }
    }
  }
  // The config is read again from the winning codec and format index.
  if (bestCodec == kNoCodec || !codecs.GetCodecFormat(bestCodec, bestFormat, config)) return false;
  config->streamName = kStreamName;
  config->connectionName = kStreamName;
  config->streamNumber = 1;
  return true;
}

bool ChooseWmaFormat(std::uint16_t channels, win::DWORD sampleRate, std::uint16_t bitsPerSample, win::DWORD bitrate,
                     media::StreamConfig* config) {
  // Searches the installed codecs.
  media::CodecInfo codecs = media::CodecInfo::Installed();
  return ChooseWmaFormat(codecs, channels, sampleRate, bitsPerSample, bitrate, config);
}

bool ChooseWriterInput(media::Writer& writer, std::uint16_t channels, win::DWORD sampleRate,
                       std::uint16_t bitsPerSample, media::MediaType* input) {
  // -1 means nothing chosen yet. The absolute rate difference picks the nearest: decoded 22050,
  // listed 44100 and 11025 give 22050 and 11025, so 11025 wins.
  std::int64_t bestIndex = -1;
  std::uint32_t bestDifference = std::numeric_limits<std::uint32_t>::max();
  const std::uint32_t count = writer.GetInputFormatCount(0);
  for (std::uint32_t index = 0; index < count; ++index) {
    media::MediaType format;
    if (!writer.GetInputFormat(0, index, &format)) return false;
    const media::WaveFormatEx& wfx = format.wfx;
    if (format.subtype != media::Subtype::kPCM || !format.hasWaveFormatEx || wfx.nChannels != channels ||
        wfx.wBitsPerSample != bitsPerSample) {
      continue;
    }
    const std::uint32_t difference =
        wfx.nSamplesPerSec > sampleRate ? wfx.nSamplesPerSec - sampleRate : sampleRate - wfx.nSamplesPerSec;
    if (difference < bestDifference) {
      bestDifference = difference;
      bestIndex = index;
    }
  }
  // The chosen format must still be readable, even though its contents are replaced just below.
  if (bestIndex < 0 || !writer.GetInputFormat(0, static_cast<std::uint32_t>(bestIndex), input)) return false;
  // The samples are copied unchanged, so they must go in at the rate they
  // were decoded at; a neighbouring rate would change their speed.
  *input = media::PcmType(channels, sampleRate, bitsPerSample);
  return true;
}

bool CopySamples(media::SyncReader& reader, media::Writer& writer, win::LONG startMs, win::LONG endMs) {
  // Times are in media units. One millisecond is added so the end is included: 1000 to 3000 ms
  // gives 2001 ms.
  const media::ReferenceTime start = static_cast<media::ReferenceTime>(startMs) * media::kUnitsPerMillisecond;
  const media::ReferenceTime duration =
      (static_cast<media::ReferenceTime>(endMs) - startMs + 1) * media::kUnitsPerMillisecond;
  if (!reader.SetRange(start, duration)) return false;
  media::SyncReader::Sample sample;
  // Any result other than a sample ends the loop with success.
  while (reader.GetNextSample(&sample) == media::SyncReader::ReadResult::kSample) {
    // Sample times are shifted so the output starts at zero.
    if (!writer.WriteSample(0, sample.time - start, sample.data, sample.length)) return false;
  }
  return true;
}

bool TranscodeToWma(std::string& file, const std::string& track, const std::string& artist,
                    const std::string& genre, const std::string& station, win::DWORD bitrate, win::LONG startMs,
                    win::LONG endMs, std::uint16_t channels, win::DWORD sampleRate, std::uint16_t bitsPerSample) {
  media::SyncReader reader;
  // On failure here nothing has been made yet.
  if (!reader.Open(file)) return false;
  const std::string wma = WmaResultName(file);
  {
    media::Writer writer;
    media::Profile profile;
    profile.version = media::kProfileVersion8;
    media::StreamConfig stream;
    if (!ChooseWmaFormat(channels, sampleRate, bitsPerSample, bitrate, &stream)) return false;
    profile.streams.push_back(stream);
    if (!writer.SetProfile(profile) || !writer.SetOutputFilename(wma)) return false;
    media::MediaType input;
    if (!ChooseWriterInput(writer, channels, sampleRate, bitsPerSample, &input) ||
        !writer.SetInputProps(0, input)) {
      return false;
    }
    if (!writer.BeginWriting() || !CopySamples(reader, writer, startMs, endMs) || !writer.EndWriting()) {
      return false;
    }
  }
  // The result of closing is not checked.
  reader.Close();
  // On a tag failure the untagged WMA file and the work file both stay.
  if (!WriteTrackTags(wma, track, artist, genre)) return false;
  ::unlink(file.c_str());
  // `file` names the WMA file only once the work file is unlinked.
  file = wma;
  return true;
}
