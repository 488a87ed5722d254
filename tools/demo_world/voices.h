// The instruments of the demo tracks. A voice is called once per sample with
// the track's time in seconds, always moving forward, and gives what it plays
// then, between about -1 and 1.
#pragma once

#include "tools/demo_world/song.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace demo {

using Voice = std::function<double(double t)>;

// Notes of `step` seconds walking through `tones`, each struck and fading.
Voice Pluck(const Song& song, double step, std::vector<Tone> tones, int octave, double decay, double overtone = 0.35);
// The chord held for the whole bar, swelling, with a short fade where the chord changes.
Voice Pad(const Song& song, std::vector<Tone> tones, int octave);
// Root, fifth and octave as bright square-like waves, chugging in eighths.
Voice PowerChord(const Song& song);
// A bass drum every `everyBeats` beats.
Voice Kick(const Song& song, double everyBeats = 1);
// A noise burst over a low tone on beats two and four.
Voice Snare(const Song& song, std::uint32_t seed);
// A short tick of noise every `step` seconds, or halfway between.
Voice Hat(double step, bool offbeat, std::uint32_t seed);
// Brown noise rising and falling like surf every `period` seconds.
Voice Surf(double period, std::uint32_t seed);

}  // namespace demo
