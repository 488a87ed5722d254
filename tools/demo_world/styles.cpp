/*
 * Builds each style as a list of layers, pairing a voice with its level and its pan position.
 * StyleLayers matches the name exactly and returns an empty list otherwise, which the caller
 * reports as an unknown style. Each noise voice gets its own seed.
 */
#include "tools/demo_world/styles.h"

namespace demo {

namespace {

constexpr Tone kRoot{Degree::kRoot};
constexpr Tone kThird{Degree::kThird};
constexpr Tone kFifth{Degree::kFifth};
constexpr Tone kSixth{Degree::kSixth};
constexpr Tone kSeventh{Degree::kSeventh};

// Keeps the degree and adds the semitones; Up(kRoot, 12) is the root an octave higher.
Tone Up(Tone tone, int semitones) { return Tone{tone.degree, tone.plus + semitones}; }

// Ambient style: slow plucks on every beat and every 1.5 beats in high octaves, over a held triad
// and surf that swells every 9 s.
std::vector<Layer> Ambient(const Song& s) {
  return {{Pad(s, {kRoot, kThird, kFifth}, 0), 0.33, 0},
          {Pluck(s, s.Beat(), {Up(kRoot, 12), kFifth, Up(kThird, 12), Up(kFifth, 12)}, 0, 1.5), 0.16, -0.4},
          {Pluck(s, s.Beat() * 1.5, {Up(kRoot, 24), Up(kFifth, 12), Up(kThird, 24)}, 0, 3), 0.06, 0.5},
          {Surf(9.0, 7), 0.25, 0}};
}

// Jazz style: a bass an octave down walks root, third, fifth and sixth on the beats, a high line
// plays triplets at a third of a beat, and the kick falls every two beats.
std::vector<Layer> Jazz(const Song& s) {
  return {{Pad(s, {kThird, kFifth, kSeventh}, 0), 0.18, 0.2},
          {Pluck(s, s.Beat(), {kRoot, kThird, kFifth, kSixth}, -1, 3.5, 0.15), 0.32, 0},
          {Pluck(s, s.Beat() / 3,
                 {Up(kThird, 12), Up(kFifth, 12), Up(kSeventh, 12), Up(kRoot, 24), Up(kFifth, 12), Up(kRoot, 12)}, 0,
                 7),
           0.12, 0.4},
          {Hat(s.Beat(), false, 11), 0.05, -0.5},
          {Kick(s, 2), 0.2, 0}};
}

// Rock style: a chugging power chord with a high line on the beats, a kick on every beat, and hats
// on the eighths.
std::vector<Layer> Rock(const Song& s) {
  return {{PowerChord(s), 0.3, -0.2},
          {Pluck(s, s.Beat(), {Up(kFifth, 12), Up(kThird, 12), Up(kRoot, 12), Up(kRoot, 14)}, 1, 3), 0.1, 0.4},
          {Kick(s), 0.45, 0},
          {Snare(s, 23), 0.22, 0.1},
          {Hat(s.Beat() / 2, false, 29), 0.05, -0.5}};
}

// Pop style: sixteenth-note arpeggios over a triad, a bass two octaves down in eighths, and hats
// placed between the beats.
std::vector<Layer> Pop(const Song& s) {
  return {{Pad(s, {kRoot, kThird, kFifth}, 0), 0.18, 0},
          {Pluck(s, s.Beat() / 4,
                 {kRoot, kThird, kFifth, Up(kRoot, 12), Up(kThird, 12), kFifth, Up(kRoot, 12), kThird}, 0, 9),
           0.14, 0.35},
          {Pluck(s, s.Beat() / 2, {kRoot, kRoot, Up(kRoot, 12), kRoot}, -2, 4, 0.2), 0.3, 0},
          {Kick(s), 0.4, 0},
          {Snare(s, 31), 0.18, 0},
          {Hat(s.Beat(), true, 37), 0.05, -0.4}};
}

}  // namespace

std::vector<Layer> StyleLayers(const std::string& style, const Song& song) {
  if (style == "ambient") return Ambient(song);
  if (style == "jazz") return Jazz(song);
  if (style == "rock") return Rock(song);
  if (style == "pop") return Pop(song);
  return {};
}

}  // namespace demo
