// Test helpers: real audio files made for a test (tones and silences at known
// times, encoded by the ffmpeg command line) and ffprobe read-backs.
#pragma once

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace audio_fixtures {

// A fresh, empty folder for one test.
inline std::string FreshFolder(const std::string& name) {
  const char* root = std::getenv("TOLVARINE_TEST_TMP");
  std::filesystem::path folder = std::filesystem::path(root ? root : "/tmp/tolvarine-test") / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string() + "/";
}

// Output of a shell command; empty when it failed.
inline std::string Run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  return pclose(pipe) == 0 ? output : std::string();
}

// A stretch of sound: a sine tone of `hertz` (0 for silence) at `amplitude`
// (of full scale), lasting `seconds`.
struct Segment {
  double seconds;
  double hertz;
  double amplitude = 0.5;
};

struct Encoding {
  int sampleRate = 44100;
  int channels = 2;
  int kbps = 128;
};

// Writes the segments as a stream-like MP3: constant bitrate, no tags and no
// header frame, as a station sends it.
inline void MakeMp3(const std::string& path, const std::vector<Segment>& segments, Encoding encoding = {}) {
  const std::string raw = path + ".raw";
  {
    std::ofstream out(raw, std::ios::binary);
    std::int64_t n = 0;
    for (const Segment& segment : segments) {
      const auto count = static_cast<std::int64_t>(std::llround(segment.seconds * encoding.sampleRate));
      for (std::int64_t i = 0; i < count; ++i, ++n) {
        double t = static_cast<double>(n) / encoding.sampleRate;
        auto value = static_cast<std::int16_t>(segment.hertz > 0 ? std::lround(32767.0 * segment.amplitude *
                                                                               std::sin(2 * M_PI * segment.hertz * t))
                                                                 : 0);
        for (int c = 0; c < encoding.channels; ++c) out.write(reinterpret_cast<const char*>(&value), 2);
      }
    }
  }
  const std::string command = "ffmpeg -nostdin -v error -y -f s16le -ar " + std::to_string(encoding.sampleRate) +
                              " -ac " + std::to_string(encoding.channels) + " -i '" + raw +
                              "' -c:a libmp3lame -b:a " + std::to_string(encoding.kbps) +
                              "k -write_xing 0 -id3v2_version 0 -write_id3v1 0 -f mp3 '" + path + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::filesystem::remove(raw);
}

// The time (100-ns units) at which frame `index` of a 44.1 kHz MP3 begins:
// 1152 samples a frame. Frames of 576 samples at 22.05 kHz last as long.
inline std::int64_t FrameTime(std::int64_t index) { return index * 1152 * 10'000'000 / 44100; }

// One value that ffprobe shows for the file, e.g. Probe(path, "stream=sample_rate").
inline std::string Probe(const std::string& path, const std::string& entry) {
  std::string out = Run("ffprobe -v error -show_entries " + entry + " -of default=nw=1:nk=1 '" + path + "'");
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Several values that ffprobe shows, by their names ("sample_rate",
// "duration", "TAG:title"...), from one run, e.g.
// ProbeFields(path, "stream=sample_rate:format=duration:format_tags=title").
inline std::map<std::string, std::string> ProbeFields(const std::string& path, const std::string& entries) {
  std::map<std::string, std::string> fields;
  const std::string out = Run("ffprobe -v error -show_entries " + entries + " -of default=nw=1 '" + path + "'");
  std::size_t at = 0;
  while (at < out.size()) {
    std::size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(at, end - at);
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
    at = end + 1;
  }
  return fields;
}

// What FFmpeg finds in a file, read in-process (cheaper than an ffprobe run
// where a test looks at many files).
struct StreamFacts {
  std::string codec;
  int sampleRate = 0;
  int channels = 0;
  double seconds = 0;
};
inline StreamFacts Inspect(const std::string& path) {
  StreamFacts facts;
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return facts;
  if (avformat_find_stream_info(input, nullptr) >= 0 && input->nb_streams > 0) {
    const AVCodecParameters* parameters = input->streams[0]->codecpar;
    facts.codec = avcodec_get_name(parameters->codec_id);
    facts.sampleRate = parameters->sample_rate;
    facts.channels = parameters->ch_layout.nb_channels;
    facts.seconds = static_cast<double>(input->duration) / AV_TIME_BASE;
  }
  avformat_close_input(&input);
  return facts;
}

// The MP3 frames as ffprobe sees them: byte offset and length of each.
struct ProbedFrame {
  std::int64_t offset;
  std::int64_t length;
};
inline std::vector<ProbedFrame> ProbeFrames(const std::string& path) {
  std::vector<ProbedFrame> frames;
  std::string out = Run("ffprobe -v error -select_streams a -show_entries packet=pos,size -of csv=p=0 '" + path + "'");
  std::size_t at = 0;
  while (at < out.size()) {
    std::size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(at, end - at);
    std::size_t comma = line.find(',');
    if (comma != std::string::npos) {
      // csv order follows the entry list as ffprobe prints it: size, pos.
      frames.push_back({std::stoll(line.substr(comma + 1)), std::stoll(line.substr(0, comma))});
    }
    at = end + 1;
  }
  return frames;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace audio_fixtures
