/*
 * Builds an ICY byte stream from ffmpeg-made MP3 tones for the scripted station to send. ToneMp3
 * makes and keeps one file per parameter set. Add interleaves audio with a metadata block every
 * kFastStationMetaInterval bytes, Bytes puts the reply header in front, and PacedBroadcast splits
 * the result into timed pieces.
 */
#include "tests/e2e/support/fast_station.h"

#include "tests/e2e/support/child_process.h"
#include "tools/icy_station/icy_stream.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace e2e {

std::string ToneMp3(const std::string& folder, int frequency, int seconds, double silenceSeconds) {
  const int silenceMs = static_cast<int>(silenceSeconds * 1000);
  // Frequency, length and silence all go into the name, so each combination is made only once.
  const std::string file = folder + "/tone-" + std::to_string(frequency) + "-" + std::to_string(seconds) + "-" +
                           std::to_string(silenceMs) + ".mp3";
  if (!std::filesystem::exists(file)) {
    const std::string made = file + ".making";
    // For 10 seconds with 0.5 s of silence, the tone lasts 9000 ms, is delayed 500 ms, and is
    // padded by 500 ms.
    const std::string tone = "sine=frequency=" + std::to_string(frequency) +
                             ":duration=" + std::to_string(seconds * 1000 - 2 * silenceMs) + "ms";
    const std::string padding =
        "adelay=" + std::to_string(silenceMs) + ",apad=pad_dur=" + std::to_string(silenceMs) + "ms";
    if (!RunProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", tone, "-af", padding,
                     "-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-b:a", std::to_string(kFastStationKbps) + "k",
                     "-write_xing", "0", "-id3v2_version", "0", "-f", "mp3", made},
                    folder + "/ffmpeg.out")) {
      return {};
    }
    // ffmpeg writes to the .making name and the file is renamed only on success, so the exists
    // check never accepts a half-written file.
    std::filesystem::rename(made, file);
  }
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

IcyBroadcast& IcyBroadcast::Add(const std::string& title, const std::string& mp3) {
  for (size_t at = 0; at < mp3.size();) {
    const size_t sinceBlock = audio_ % kFastStationMetaInterval;
    // No block comes before the very first byte. A block that falls exactly at a track's start
    // still carries the previous title, because title_ changes after it.
    if (sinceBlock == 0 && audio_ > 0) {
      body_ += icy_station::MetadataBlock(icy_station::TitleText(title_));
    }
    if (at == 0) title_ = title;  // the next block names this track
    const size_t take = std::min(mp3.size() - at, kFastStationMetaInterval - sinceBlock);
    body_.append(mp3, at, take);
    at += take;
    audio_ += take;
  }
  return *this;
}

std::string IcyBroadcast::Bytes() const {
  return icy_station::IcyHeader({{"icy-name", kFastStationName},
                                 {"icy-genre", kFastStationGenre},
                                 {"icy-url", kFastStationWebPage},
                                 {"icy-br", std::to_string(kFastStationKbps)},
                                 {"icy-metaint", std::to_string(kFastStationMetaInterval)}}) +
         body_;
}

icy_station::Script PacedBroadcast(const IcyBroadcast& broadcast, int speed) {
  constexpr int kPauseMs = 10;
  // Bytes to send per 10 ms pause: at speed 4 this is 16000 * 4 * 10 / 1000 = 640 bytes.
  const size_t piece = static_cast<size_t>(kFastStationKbps) * 1000 / 8 * speed * kPauseMs / 1000;
  return icy_station::Script().SendInPieces(broadcast.Bytes(), piece, kPauseMs).Hold();
}

}  // namespace e2e
