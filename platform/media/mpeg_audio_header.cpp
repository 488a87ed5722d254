/*
 * Decodes the bit fields of a 32-bit MPEG audio frame header. IsPlausible first rejects headers
 * that lack frame sync or use a reserved version, layer, bitrate or sample rate. Layer, sample
 * rate, channels and lsf are then filled in. For free format (bitrate index 0), bitrate and
 * frameSize are left unchanged.
 */
#include "platform/media/mpeg_audio_header.h"

namespace media::detail {

namespace {

// The sample rate is halved for MPEG-2 and halved again for MPEG-2.5. For example, 44100 >> 2
// gives 11025.
constexpr int kSampleRates[3] = {44100, 48000, 32000};

// Kilobits per second by [lsf][layer - 1][bitrate index].
constexpr int kBitrates[2][3][15] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};

bool IsPlausible(std::uint32_t header) {
  return (header & 0xffe00000) == 0xffe00000      // frame sync
         && (header & (3 << 19)) != (1 << 19)     // a defined version
         && (header & (3 << 17)) != 0             // a defined layer
         && (header & (0xf << 12)) != (0xf << 12) // a defined bitrate
         && (header & (3 << 10)) != (3 << 10);    // a defined sample rate
}

}  // namespace

HeaderKind DecodeMpegAudioHeader(std::uint32_t header, MpegAudioHeader* decoded) {
  if (!IsPlausible(header)) return HeaderKind::kInvalid;
  // A clear bit 20 marks MPEG-2.5. Bit 19 then tells MPEG-1 (set) from MPEG-2 (clear).
  const bool mpeg25 = (header & (1 << 20)) == 0;
  decoded->lsf = mpeg25 || (header & (1 << 19)) == 0;
  // The layer bits count down: 3 gives layer 1 and 1 gives layer 3.
  decoded->layer = 4 - static_cast<int>((header >> 17) & 3);
  decoded->sampleRate = kSampleRates[(header >> 10) & 3] >> ((decoded->lsf ? 1 : 0) + (mpeg25 ? 1 : 0));
  // Channel mode 3 is mono; every other mode counts as two channels.
  decoded->channels = ((header >> 6) & 3) == 3 ? 1 : 2;
  const int bitrateIndex = static_cast<int>((header >> 12) & 0xf);
  if (bitrateIndex == 0) return HeaderKind::kFreeFormat;
  const int padding = static_cast<int>((header >> 9) & 1);
  const int kbps = kBitrates[decoded->lsf ? 1 : 0][decoded->layer - 1][bitrateIndex];
  decoded->bitrate = kbps * 1000;
  switch (decoded->layer) {
    case 1:
      decoded->frameSize = (kbps * 12000 / decoded->sampleRate + padding) * 4;
      break;
    case 2:
      decoded->frameSize = kbps * 144000 / decoded->sampleRate + padding;
      break;
    default:
      // For example, an MPEG-1 layer-3 header at 128 kbps and 44100 Hz without padding gives 128 ×
      // 144000 / 44100 = 417 bytes. For lsf the divisor doubles, so 64 kbps at 22050 Hz gives 64 ×
      // 144000 / 44100 = 208.
      decoded->frameSize = kbps * 144000 / (decoded->sampleRate << (decoded->lsf ? 1 : 0)) + padding;
      break;
  }
  return HeaderKind::kFrame;
}

}  // namespace media::detail
