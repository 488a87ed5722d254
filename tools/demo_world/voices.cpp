/*
 * Each factory returns a closure. Closures that take a Song keep a reference to it and ask it for
 * the beat, bar and pitches on every call. The noise voices carry their own generator state, and
 * Surf also keeps a running level, so their output depends on how many calls came before.
 */
#include "tools/demo_world/voices.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace demo {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// White noise from a fixed seed, so that every run plays the same.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  double Next() {
    // The 32-bit unsigned arithmetic wraps modulo 2^32. The result maps onto the range from -1 up
    // to just under 1.
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t state_;
};

// A struck note: a quick rise (no click), then an exponential fade.
double Strike(double sinceStart, double decay) { return std::min(1.0, sinceStart * 400) * std::exp(-decay * sinceStart); }

}  // namespace

Voice Pluck(const Song& song, double step, std::vector<Tone> tones, int octave, double decay, double overtone) {
  return [&song, step, tones = std::move(tones), octave, decay, overtone](double t) {
    // The note index cycles through the tones, and the strike envelope restarts at the start of
    // each step.
    const auto note = static_cast<std::size_t>(t / step);
    const double f = song.Frequency(t, tones[note % tones.size()], octave);
    const double body = std::sin(kTwoPi * f * t) + overtone * std::sin(2 * kTwoPi * f * t);
    // Dividing by 1 + overtone keeps the sum of the two sines within ±1.
    return Strike(std::fmod(t, step), decay) * body / (1 + overtone);
  };
}

Voice Pad(const Song& song, std::vector<Tone> tones, int octave) {
  return [&song, tones = std::move(tones), octave](double t) {
    const double inBar = std::fmod(t, song.Bar());
    // The edges factor ramps in over the first third of a second of each bar and out over the last
    // third. The swell runs between 0.6 and 1.0 once per bar.
    const double edges = std::min(1.0, std::min(inBar, song.Bar() - inBar) * 3);
    const double swell = 0.8 + 0.2 * std::sin(kTwoPi * t / song.Bar());
    double sum = 0;
    for (const Tone& tone : tones) sum += std::sin(kTwoPi * song.Frequency(t, tone, octave) * t);
    return edges * swell * sum / static_cast<double>(tones.size());
  };
}

Voice PowerChord(const Song& song) {
  return [&song](double t) {
    const double inEighth = std::fmod(t, song.Beat() / 2);
    double sum = 0;
    for (const Tone tone : {Tone{Degree::kRoot}, Tone{Degree::kFifth}, Tone{Degree::kRoot, 12}}) {
      const double x = kTwoPi * song.Frequency(t, tone, 0) * t;
      // Odd harmonics weighted 1/n give a square-like wave. The sum over the three tones is
      // divided by 4.6 to bring it back near ±1.
      sum += std::sin(x) + std::sin(3 * x) / 3 + std::sin(5 * x) / 5;
    }
    // The envelope restarts on each eighth: a quick rise, then a decay toward a floor of 0.45.
    const double envelope = std::min(1.0, inEighth * 400) * (0.45 + 0.55 * std::exp(-5 * inEighth));
    return envelope * sum / 4.6;
  };
}

Voice Kick(const Song& song, double everyBeats) {
  return [&song, everyBeats](double t) {
    // The kick's time restarts every everyBeats beats; its amplitude dies away as e^(-9u).
    const double u = std::fmod(t, song.Beat() * everyBeats);
    // The pitch falls from about 120 Hz to 48 Hz; this is its running phase.
    const double phase = 48 * u + 2.2 * (1 - std::exp(-30 * u));
    return std::sin(kTwoPi * phase) * std::exp(-9 * u);
  };
}

Voice Snare(const Song& song, std::uint32_t seed) {
  return [&song, noise = Noise(seed)](double t) mutable {
    // Shifting by one beat before the modulo makes u zero on beats two and four. Example: at 120
    // bpm, t = 0.5 gives (1.0 mod 1.0) = 0.
    const double u = std::fmod(t + song.Beat(), 2 * song.Beat());
    return (0.7 * noise.Next() + 0.3 * std::sin(kTwoPi * 185 * u)) * std::exp(-16 * u);
  };
}

Voice Hat(double step, bool offbeat, std::uint32_t seed) {
  return [step, offbeat, noise = Noise(seed)](double t) mutable {
    // The offbeat shift of half a step puts each tick halfway between the steps.
    const double u = std::fmod(t + (offbeat ? step / 2 : 0), step);
    return noise.Next() * std::exp(-60 * u);
  };
}

Voice Surf(double period, std::uint32_t seed) {
  return [period, noise = Noise(seed), level = 0.0](double t) mutable {
    // Each call adds new noise to a slowly leaking sum, which leaves mostly low-frequency rumble.
    // The result is scaled by 2.5 and by a swell between 0.1 and 1.0 over each period.
    level = 0.998 * level + 0.02 * noise.Next();
    return 2.5 * level * (0.55 + 0.45 * std::sin(kTwoPi * t / period));
  };
}

}  // namespace demo
