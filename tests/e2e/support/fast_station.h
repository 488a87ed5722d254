// A station that sends real MP3 audio faster than real time: tracks made
// with ffmpeg (a tone between two short silences), cut into an ICY stream
// whose metadata blocks carry the present title in every block (as SHOUTcast
// servers send it), and sent by the scripted ICY station in paced pieces.
// The engine cuts, finishes and caches these tracks as it would a live
// broadcast, in a fraction of the time.
#pragma once

#include "tools/icy_station/scripted_station.h"

#include <string>
#include <vector>

namespace e2e {

constexpr int kFastStationKbps = 128;
constexpr int kFastStationMetaInterval = 16000;  // one block per second of audio
constexpr const char* kFastStationName = "Fast Tones";
constexpr const char* kFastStationGenre = "Test Tones";
constexpr const char* kFastStationWebPage = "http://fast.example";

// The MP3 frames (stereo, 44.1 kHz, no tag, no info frame) of a tone of `frequency` Hz, with
// `silenceSeconds` of silence before and after it, `seconds` long in all.
// Made once per folder and kept there; empty when ffmpeg failed.
std::string ToneMp3(const std::string& folder, int frequency, int seconds, double silenceSeconds = 0.5);

class IcyBroadcast {
 public:
  // Appends a track: its title reaches the first metadata block behind its
  // first audio byte and every block until the next track.
  IcyBroadcast& Add(const std::string& title, const std::string& mp3);
  // The ICY reply header followed by everything added so far.
  std::string Bytes() const;
  size_t AudioBytes() const { return audio_; }

 private:
  std::string body_;
  std::string title_;
  size_t audio_ = 0;
};

// Sends the broadcast at `speed` times its real-time rate, then keeps the
// connection open without a word until the station stops.
icy_station::Script PacedBroadcast(const IcyBroadcast& broadcast, int speed);

}  // namespace e2e
