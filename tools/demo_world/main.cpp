// tolvarine_demo_synth STYLE ROOT_HZ BPM CHORDS SECONDS SILENCE_SECONDS
// Writes one demo track to standard output as raw PCM (signed 16-bit little
// endian, stereo, 44,100 Hz): SECONDS long in all, the music faded in and
// out with SILENCE_SECONDS of silence at both ends. The same arguments
// always give the same samples.
#include "tools/demo_world/styles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The sample rate, and the fade lengths in seconds.
constexpr int kRate = 44100;
constexpr double kFadeIn = 0.3;
constexpr double kFadeOut = 1.5;

// Accepts the text only if stod consumes all of it and the value is finite, so "120bpm", "inf" and
// "nan" fail. An empty or non-numeric text throws, and the exception is caught here.
bool ReadNumber(const char* text, double& value) {
  try {
    std::size_t used = 0;
    value = std::stod(text, &used);
    return used == std::string(text).size() && std::isfinite(value);
  } catch (const std::exception&) {
    return false;
  }
}

// Clamps to ±0.95 before scaling, so a loud mix flattens just below full scale instead of
// wrapping. Example: 1.3 becomes 0.95 and then 31129.
std::int16_t Quantize(double sample) { return static_cast<std::int16_t>(std::lround(std::clamp(sample, -0.95, 0.95) * 32767)); }

// Writes `frames` stereo frames of silence.
void WriteSilence(long frames, std::FILE* out) {
  // One second of stereo zeros is reused, and the silence is written in chunks of at most that
  // size.
  const std::vector<std::int16_t> zeros(2 * kRate, 0);
  while (frames > 0) {
    const long now = std::min<long>(frames, kRate);
    std::fwrite(zeros.data(), sizeof(std::int16_t), 2 * now, out);
    frames -= now;
  }
}

void WriteMusic(std::vector<demo::Layer>& layers, double seconds, std::FILE* out) {
  const long frames = std::lround(seconds * kRate);
  std::vector<std::int16_t> block;
  block.reserve(2 * kRate);
  for (long i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double left = 0, right = 0;
    for (demo::Layer& layer : layers) {
      const double sample = layer.level * layer.voice(t);
      // Panning only ever turns one side down. Example: position -0.4 keeps the left side at full
      // level and sets the right side to 0.6; at 0, both sides play at full level.
      left += sample * std::min(1.0, 1.0 - layer.position);
      right += sample * std::min(1.0, 1.0 + layer.position);
    }
    // The fade is the least of 1, a ramp over the first 0.3 s and a ramp over the last 1.5 s.
    // Example: t = 0.15 gives 0.5.
    const double fade = std::min({1.0, t / kFadeIn, (seconds - t) / kFadeOut});
    block.push_back(Quantize(left * fade));
    block.push_back(Quantize(right * fade));
    // The buffer is written each time it reaches its capacity of at least one second; whatever is
    // left is written after the loop.
    if (block.size() == block.capacity()) {
      std::fwrite(block.data(), sizeof(std::int16_t), block.size(), out);
      block.clear();
    }
  }
  std::fwrite(block.data(), sizeof(std::int16_t), block.size(), out);
}

}  // namespace

int main(int argc, char** argv) {
  double rootHz = 0, bpm = 0, seconds = 0, silence = 0;
  // Besides checking the numbers, this requires the music between the two silences to last at
  // least 1.8 s, the two fades together. Example: 10 s with 4 s of silence leaves 2 s and is
  // accepted; with 4.5 s it leaves 1 s and is rejected.
  if (argc != 7 || !ReadNumber(argv[2], rootHz) || !ReadNumber(argv[3], bpm) || !ReadNumber(argv[5], seconds) ||
      !ReadNumber(argv[6], silence) || rootHz <= 0 || bpm <= 0 || silence < 0 ||
      seconds - 2 * silence < kFadeIn + kFadeOut) {
    std::fprintf(stderr, "usage: %s STYLE ROOT_HZ BPM CHORDS SECONDS SILENCE_SECONDS\n", argv[0]);
    return 2;
  }
  const auto chords = demo::ParseChords(argv[4]);
  if (!chords) {
    std::fprintf(stderr, "chords must read like \"0 5 9m 7\": %s\n", argv[4]);
    return 2;
  }
  const demo::Song song(rootHz, bpm, *chords);
  // The song is declared before the layers, so it outlives the voices that refer to it.
  std::vector<demo::Layer> layers = demo::StyleLayers(argv[1], song);
  if (layers.empty()) {
    std::fprintf(stderr, "unknown style: %s (ambient, jazz, rock or pop)\n", argv[1]);
    return 2;
  }
  const long edgeFrames = std::lround(silence * kRate);
  WriteSilence(edgeFrames, stdout);
  WriteMusic(layers, seconds - 2 * silence, stdout);
  WriteSilence(edgeFrames, stdout);
  // Exit 0 on success, 1 if flushing the output fails, and 2 for bad arguments.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
