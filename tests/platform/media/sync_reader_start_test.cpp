// What the reader tells of a file's start -- whether it opens, the duration
// and bitrate it reports, its decoded format and where the first frame lies --
// is what FFmpeg's MP3 demuxer finds in the same file. The demuxer is the
// reference: the finisher's cut points and the bitrate in its events were
// always taken from what it reports. Checked on the files a station's stream
// leaves (raw frames, cut anywhere, changing format) and on tagged files.
#include "platform/media/mp3_frames.h"
#include "platform/media/sync_reader.h"
#include "tests/platform/media/audio_fixtures.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>

using namespace audio_fixtures;

namespace {

// These are the facts both readers must agree on. The defaulted == compares every field. An empty
// optional, or firstFrame of -1, means the value was not found.
struct StartFacts {
  bool opens = false;
  std::optional<std::uint64_t> duration;  // 100-ns units
  std::optional<std::uint64_t> bitrate;
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::int64_t firstFrame = -1;

  bool operator==(const StartFacts&) const = default;
};

// gtest prints this when EXPECT_EQ fails. For a file that does not open, the other fields are left
// out, since they then hold only their defaults.
std::ostream& operator<<(std::ostream& out, const StartFacts& f) {
  if (!f.opens) return out << "does not open";
  return out << "duration " << (f.duration ? std::to_string(*f.duration) : "none") << ", bitrate "
             << (f.bitrate ? std::to_string(*f.bitrate) : "none") << ", " << f.channels << " ch " << f.sampleRate
             << " Hz, first frame at " << f.firstFrame;
}

// The file as the demuxer opens it.
StartFacts DemuxerFacts(const std::string& path) {
  StartFacts facts;
  AVFormatContext* input = nullptr;
  // The mp3 format is forced rather than probed, so content detection never picks another demuxer
  // for any case.
  if (avformat_open_input(&input, path.c_str(), av_find_input_format("mp3"), nullptr) < 0) return facts;
  AVPacket* packet = av_packet_alloc();
  const AVCodecParameters* parameters = input->nb_streams > 0 ? input->streams[0]->codecpar : nullptr;
  // A file opens only if stream info is found, rate and channels are known, and a first packet
  // with a byte position is read. The && order keeps packet->pos from being read after a failed
  // av_read_frame.
  if (avformat_find_stream_info(input, nullptr) >= 0 && parameters && parameters->sample_rate > 0 &&
      parameters->ch_layout.nb_channels > 0 && av_read_frame(input, packet) >= 0 && packet->pos >= 0) {
    facts.opens = true;
    if (input->duration != AV_NOPTS_VALUE && input->duration >= 0) {
      // The value is rescaled from AV_TIME_BASE microseconds to 100-ns units, so 6,000,000 becomes
      // 60,000,000.
      facts.duration = static_cast<std::uint64_t>(av_rescale(input->duration, 10'000'000, AV_TIME_BASE));
    }
    // The stream's bitrate is preferred, and the container's is used when the stream's is 0. If
    // neither is above 0, bitrate stays empty.
    const std::int64_t bitrate = parameters->bit_rate > 0 ? parameters->bit_rate : input->bit_rate;
    if (bitrate > 0) facts.bitrate = static_cast<std::uint64_t>(bitrate);
    facts.channels = static_cast<std::uint16_t>(parameters->ch_layout.nb_channels);
    facts.sampleRate = static_cast<std::uint32_t>(parameters->sample_rate);
    // This is the byte offset of the first packet, past any tags or stray bytes in front.
    facts.firstFrame = packet->pos;
  }
  av_packet_free(&packet);
  avformat_close_input(&input);
  return facts;
}

StartFacts ReaderFacts(const std::string& path) {
  StartFacts facts;
  media::SyncReader reader;
  media::Mp3FrameReader frames;
  // Both the decoder and the frame reader must open for the file to count as opening. Duration and
  // bitrate stay empty when GetAttribute declines them, and the first frame is the frame reader's
  // first offset.
  if (!reader.Open(path) || !frames.Open(path)) return facts;
  facts.opens = true;
  std::uint64_t value = 0;
  if (reader.GetAttribute("Duration", &value)) facts.duration = value;
  if (reader.GetAttribute("Bitrate", &value)) facts.bitrate = value;
  media::MediaType format;
  // EXPECT is used because an ASSERT cannot appear in a function that returns a value.
  EXPECT_TRUE(reader.GetOutputFormat(&format));
  facts.channels = format.wfx.nChannels;
  facts.sampleRate = format.wfx.nSamplesPerSec;
  media::Mp3FrameReader::Frame first;
  if (frames.Next(&first)) facts.firstFrame = first.offset;
  return facts;
}

// Bytes that look like nothing in particular, the same on every run.
std::string Noise(std::size_t length) {
  std::string bytes(length, '\0');
  // A fixed seed makes the sequence, and so the bytes, the same on each run. Each byte is bits 16
  // to 23 of the state, which wraps in 32 bits.
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245 + 12345;
    byte = static_cast<char>(state >> 16);
  }
  return bytes;
}

std::string Head(const std::string& bytes, std::size_t length) { return bytes.substr(0, length); }
// Drops cutFront bytes from the front and cutBack bytes from the end. For example, Middle(cbr,
// 1001, 300) cuts inside a frame at both ends.
std::string Middle(const std::string& bytes, std::size_t cutFront, std::size_t cutBack) {
  return bytes.substr(cutFront, bytes.size() - cutFront - cutBack);
}

// An ID3v2 tag of `version` whose body is `body` zero bytes, with the footer
// a version-4 tag may carry.
std::string Id3v2Tag(char version, std::size_t body, bool footer) {
  // ID3v2 sizes are synchsafe: 7 bits in each of four bytes, with the top bit clear. For example,
  // a body of 0x3fff gives 00 00 7f 7f.
  const std::string size = {static_cast<char>(body >> 21 & 0x7f), static_cast<char>(body >> 14 & 0x7f),
                            static_cast<char>(body >> 7 & 0x7f), static_cast<char>(body & 0x7f)};
  // The flags byte is 0x10 with a footer and 0 without, and the same byte goes into both header
  // and footer.
  const std::string flags(1, footer ? '\x10' : '\0');
  // A 10-byte header (name, version, revision 0, flags, size) is followed by the body. The size
  // counts neither header nor footer, so Id3v2Tag('\4', 20, true) is 40 bytes.
  std::string tag = std::string("ID3") + version + '\0' + flags + size + std::string(body, '\0');
  if (footer) tag += std::string("3DI") + version + '\0' + flags + size;
  return tag;
}

class SyncReaderStartTest : public ::testing::Test {
 protected:
  // The encodings the cases are made of: a few seconds of tone each.
  static void SetUpTestSuite() {
    // Each encoding is made once for the suite and kept in memory. The cases splice them into
    // files.
    folder_ = FreshFolder("reader_start");
    // No header frame and no tags, so these are raw frames as a stream sends them.
    const std::string raw = " -write_xing 0 -id3v2_version 0 -write_id3v1 0 -f mp3";
    Encode("cbr", "-ar 44100 -ac 2 -c:a libmp3lame -b:a 128k" + raw);
    Encode("cbr64", "-ar 44100 -ac 2 -c:a libmp3lame -b:a 64k" + raw);
    Encode("vbr", "-ar 44100 -ac 2 -c:a libmp3lame -q:a 2" + raw);
    Encode("vbr_tagged", "-ar 44100 -ac 2 -c:a libmp3lame -q:a 5 -write_xing 1 -id3v2_version 3 -write_id3v1 1 "
                         "-metadata title=Waterloo -f mp3");
    Encode("cbr_info", "-ar 44100 -ac 2 -c:a libmp3lame -b:a 128k -write_xing 1 -id3v2_version 4 "
                       "-metadata artist=ABBA -f mp3");
    Encode("mono22k", "-ar 22050 -ac 1 -c:a libmp3lame -b:a 64k" + raw);
    Encode("mono32k", "-ar 32000 -ac 1 -c:a libmp3lame -b:a 64k" + raw);
    Encode("mpeg25", "-ar 8000 -ac 1 -c:a libmp3lame -b:a 16k" + raw);
    Encode("hi48k", "-ar 48000 -ac 2 -c:a libmp3lame -b:a 320k" + raw);
    Encode("layer2", "-ar 44100 -ac 2 -c:a mp2 -b:a 192k -f mp2");
  }

  // An ASSERT in this void helper returns only from the helper. A failed encoding then never
  // enters encodings_, and Encoded's at() throws for its name.
  static void Encode(const std::string& name, const std::string& arguments) {
    const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i 'sine=f=440:d=6' " + arguments + " '" +
                                folder_ + name + ".mp3'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    encodings_[name] = ReadAll(folder_ + name + ".mp3");
  }

  static const std::string& Encoded(const std::string& name) { return encodings_.at(name); }

  static std::string folder_;
  static std::map<std::string, std::string> encodings_;
};

std::string SyncReaderStartTest::folder_;
std::map<std::string, std::string> SyncReaderStartTest::encodings_;

TEST_F(SyncReaderStartTest, ReportsWhatTheDemuxerFinds) {
  struct Case {
    const char* name;
    bool opens;
    std::function<std::string()> bytes;
  };
  // The lambdas capture cbr by reference, which stays valid because cases is used only inside this
  // test.
  const std::string& cbr = Encoded("cbr");
  // A 128 kbit/s frame at 44.1 kHz is 417 or 418 bytes. So 4180 bytes end after 10 frames and 8360
  // after 20, 418 covers one frame, and 1300 holds three frames and part of a fourth. At 16,000
  // bytes a second, 32000 bytes is two seconds.
  const Case cases[] = {
      {"constant bitrate, raw frames", true, [&] { return cbr; }},
      {"variable bitrate, raw frames", true, [] { return Encoded("vbr"); }},
      {"variable bitrate with a Xing/LAME header frame, ID3v2.3 and ID3v1 tags", true,
       [] { return Encoded("vbr_tagged"); }},
      {"constant bitrate with an Info header frame and an ID3v2.4 tag", true, [] { return Encoded("cbr_info"); }},
      {"MPEG-2 mono", true, [] { return Encoded("mono22k"); }},
      {"MPEG-2.5 at 8 kHz", true, [] { return Encoded("mpeg25"); }},
      {"48 kHz at 320 kbit/s", true, [] { return Encoded("hi48k"); }},
      {"layer 2", true, [] { return Encoded("layer2"); }},
      {"format changes after 20 frames", true, [&] { return Head(cbr, 8360) + Encoded("mono32k"); }},
      {"bitrate changes after 10 frames", true, [&] { return Head(cbr, 4180) + Encoded("cbr64"); }},
      {"format changes after 2 seconds", true, [&] { return Head(cbr, 32000) + Encoded("mono22k"); }},
      {"cut inside a frame at both ends", true, [&] { return Middle(cbr, 1001, 300); }},
      {"variable bitrate cut inside a frame at both ends", true, [] { return Middle(Encoded("vbr"), 2345, 77); }},
      {"noise in front", true, [&] { return Noise(700) + cbr; }},
      {"more zeros in front than the frame search covers", true, [&] { return std::string(70000, '\0') + cbr; }},
      {"APE tag at the end", true,
       [&] { return cbr + "APETAGEX" + std::string("\xd0\x07\0\0\x20\0\0\0", 8) + std::string(16, '\0'); }},
      {"ID3v2.4 tag with a footer", true, [&] { return Id3v2Tag('\4', 20, true) + cbr; }},
      {"two ID3v2 tags", true, [&] { return Id3v2Tag('\3', 16, false) + Id3v2Tag('\4', 128, false) + cbr; }},
      {"a header frame that counts only the first of two joined files", true,
       [&] { return Encoded("vbr_tagged") + Encoded("cbr") + Encoded("cbr"); }},
      {"three frames", true, [&] { return Head(cbr, 1300); }},
      {"one frame", false, [&] { return Head(cbr, 418); }},
      {"a tag longer than the file", false, [] { return Id3v2Tag('\3', 0x3fff, false).substr(0, 110); }},
      {"noise", false, [] { return Noise(5000); }},
      {"empty", false, [] { return std::string(); }},
  };
  // Every case overwrites the same path. The demuxer's facts are the expectation, the opens flag
  // pins the demuxer's own verdict, and the reader must match every field.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder_ + "case.mp3";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes();
    const StartFacts expected = DemuxerFacts(path);
    EXPECT_EQ(expected.opens, c.opens);
    EXPECT_EQ(ReaderFacts(path), expected);
  }
}

}  // namespace
