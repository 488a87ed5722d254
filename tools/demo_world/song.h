// A track's harmony and pulse: a root pitch, a tempo and a chord progression
// of one bar per chord, repeated. Voices ask it which pitch a chord tone has
// at a moment of the track.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace demo {

struct Chord {
  int semitones = 0;  // from the song's root
  bool minor = false;
};

// "0 5 9m 7": semitones from the root, "m" for a minor chord. Empty on a
// malformed text.
std::optional<std::vector<Chord>> ParseChords(const std::string& text);

enum class Degree { kRoot, kThird, kFifth, kSixth, kSeventh };

// A degree of the chord playing, raised by some semitones (12 = an octave).
struct Tone {
  Degree degree = Degree::kRoot;
  int plus = 0;
};

class Song {
 public:
  Song(double rootHz, double bpm, std::vector<Chord> chords);

  double Beat() const { return beat_; }
  double Bar() const { return 4 * beat_; }
  // The pitch of `tone` in the chord playing at `t`, `octave` octaves away
  // from the song's root octave.
  double Frequency(double t, Tone tone, int octave) const;

 private:
  const Chord& ChordAt(double t) const;

  double rootHz_;
  double beat_;
  std::vector<Chord> chords_;
};

}  // namespace demo
