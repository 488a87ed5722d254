/*
 * Parses the chord text and turns chord tones into frequencies in equal temperament from the root.
 * The chord is picked by which bar the time falls in.
 */
#include "tools/demo_world/song.h"

#include <cmath>
#include <sstream>

namespace demo {

std::optional<std::vector<Chord>> ParseChords(const std::string& text) {
  std::vector<Chord> chords;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    Chord chord;
    // A trailing "m" marks a minor chord and is stripped off before the number is read. A word
    // that is only "m" leaves an empty text, which stoi rejects.
    chord.minor = word.back() == 'm';
    if (chord.minor) word.pop_back();
    std::size_t used = 0;
    try {
      chord.semitones = std::stoi(word, &used);
    } catch (const std::exception&) {
      return std::nullopt;
    }
    // Rejects anything left over after the number, such as "5x".
    if (used != word.size()) return std::nullopt;
    chords.push_back(chord);
  }
  if (chords.empty()) return std::nullopt;
  return chords;
}

Song::Song(double rootHz, double bpm, std::vector<Chord> chords)
    : rootHz_(rootHz), beat_(60.0 / bpm), chords_(std::move(chords)) {}

const Chord& Song::ChordAt(double t) const {
  const auto bar = static_cast<std::size_t>(t / Bar());
  // The bar index wraps around the progression. Example: at 120 bpm a bar lasts 2 s, so t = 9
  // falls in bar 4, which with four chords plays chord 0.
  return chords_[bar % chords_.size()];
}

double Song::Frequency(double t, Tone tone, int octave) const {
  const Chord& chord = ChordAt(t);
  int semitones = 0;
  switch (tone.degree) {
    case Degree::kRoot: semitones = 0; break;
    case Degree::kThird: semitones = chord.minor ? 3 : 4; break;
    case Degree::kFifth: semitones = 7; break;
    case Degree::kSixth: semitones = 9; break;
    case Degree::kSeventh: semitones = chord.minor ? 10 : 11; break;
  }
  // Example: root 220 Hz, chord 5 and the fifth (7) add up to 12 semitones, which at octave 0
  // gives 440 Hz.
  return rootHz_ * std::pow(2.0, octave + (chord.semitones + semitones + tone.plus) / 12.0);
}

}  // namespace demo
