/*
 * Tests the finisher's conversion steps: naming the temporary and result files, turning
 * millisecond cut points into byte offsets, copying a byte range, trimming an MP3 work file to
 * whole frames and tagging it, and choosing formats for and running the WMA transcode. Mp3CutTest
 * builds one shared source per suite; each test writes fresh copies of it, so the source itself is
 * never changed. Expected results come from outside the code under test: frame boundaries from
 * ProbeFrames, the tag length from the ID3v2 header, and the cut-then-tag file from tagging an
 * aligned slice in place. WMA results are checked through probed stream, format and tag fields and
 * through TagLib.
 */
#include "engine/finisher/mp3_cut.h"
#include "engine/finisher/track_tags.h"
#include "engine/finisher/wma_transcode.h"
#include "tests/platform/media/audio_fixtures.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <taglib/asffile.h>
#include <taglib/asftag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace audio_fixtures;

namespace {

TEST(Mp3CutNames, OnlyTheExtensionChanges) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/Ann/.tolvarine-work/ABBA - Waterloo.mp3", "/home/Ann/.tolvarine-work/ABBA - Waterloo.mpx"},
      {"/Work/Folder/Song.MP3", "/Work/Folder/Song.mpx"},
      {"/w/Song.Mp3", "/w/Song.mpx"},
      {"/w/Mix.mp3 - Live.mp3", "/w/Mix.mp3 - Live.mpx"},
  };
  // The last case keeps an earlier ".mp3" inside the name, so only the final extension is
  // replaced, whatever its case.
  for (const auto& [work, temporary] : cases) EXPECT_EQ(Mp3CutTemporaryName(work), temporary);
  EXPECT_EQ(WmaResultName("/Work/Folder/Song.MP3"), "/Work/Folder/Song.wma");
}

TEST(Mp3CutOffsets, FollowTheBitrateInBytesPerSecond) {
  struct Case {
    win::DWORD bitrate;
    win::LONG startMs, endMs;
    std::int64_t start, end;
  };
  // Bytes per second are bitrate >> 3, times milliseconds / 1000: 128000 >> 3 = 16000, so 1500 ms
  // gives 24,000 and 200,000 ms gives 3,200,000; 56000 >> 3 = 7000, so 7 ms gives 49.
  const Case cases[] = {
      {128000, 1500, 200000, 24000, 3200000},
      {127999, 1000, 2000, 15999, 31998},  // bytes per second are bitrate >> 3
      {56000, 7, 7, 49, 49},
  };
  for (const Case& c : cases) {
    const ByteRange range = Mp3CutOffsets(c.bitrate, c.startMs, c.endMs);
    EXPECT_EQ(range.start, c.start);
    EXPECT_EQ(range.end, c.end);
  }
}

TEST(CopyByteRange, CopiesExactlyTheRangeAcrossBlocks) {
  const std::string folder = FreshFolder("copy_range");
  std::string content(100000, '\0');
  // The 251-byte period does not divide the 32,000-byte block, so a copy that lands a whole block
  // off still differs from the expected bytes.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 % 251);
  std::ofstream(folder + "in", std::ios::binary) << content;
  struct Case {
    std::int64_t start, end;
  };
  const Case cases[] = {
      {100, 900},       // inside the first 32,000-byte block
      {31990, 32010},   // across a block boundary
      {32000, 64000},   // exactly one block
      {0, 100000},      // everything
      {99000, 120000},  // past the end of the file
      {500, 500},       // empty
      {900, 100},       // end before start
  };
  for (const Case& c : cases) {
    const int in = ::open((folder + "in").c_str(), O_RDONLY);
    const int out = ::open((folder + "out").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    CopyByteRange(in, out, {c.start, c.end});
    ::close(in);
    ::close(out);
    // The expectation clamps the end to the file's size and is empty when the start is not before
    // the end, which covers the past-the-end and reversed cases.
    const std::int64_t end = std::min<std::int64_t>(c.end, static_cast<std::int64_t>(content.size()));
    const std::string expected = c.start < end ? content.substr(c.start, end - c.start) : "";
    EXPECT_EQ(ReadAll(folder + "out"), expected) << c.start << ".." << c.end;
  }
}

std::string Id3Text(TagLib::ID3v2::Tag* tag, const char* id) {
  const TagLib::ID3v2::FrameList& frames = tag->frameList();
  for (TagLib::ID3v2::Frame* frame : frames) {
    if (frame->frameID() == TagLib::ByteVector(id)) return frame->toString().to8Bit(true);
  }
  // A missing frame yields a text no real tag holds, so the comparison fails with a readable
  // value.
  return "<none>";
}

// Size of the ID3v2 tag at the start of a file (0 when there is none).
std::size_t Id3Size(const std::string& bytes) {
  if (bytes.compare(0, 3, "ID3") != 0) return 0;
  std::size_t size = 0;
  // Bytes 6 to 9 of the ID3v2 header hold a syncsafe size, seven bits each; for bytes 0, 0, 1, 0
  // the size is 128, and the 10 header bytes it leaves out make 138.
  for (int i = 6; i < 10; ++i) size = (size << 7) | (static_cast<unsigned char>(bytes[i]) & 0x7F);
  return size + 10;
}

class Mp3CutTest : public ::testing::Test {
 protected:
  // Runs once for the suite; folder_ and source_ are shared by every test and only read after
  // this.
  static void SetUpTestSuite() {
    folder_ = FreshFolder("mp3_cut");
    // A work file starts wherever the stream was cut: inside a frame.
    const std::string whole = folder_ + "whole.mp3";
    // About ten seconds: a tone, half a second of silence, then another tone.
    MakeMp3(whole, {{4.0, 440}, {0.5, 0}, {5.5, 660}});
    source_ = ReadAll(whole).substr(777);
  }
  std::string WorkFile(const std::string& name) {
    const std::string path = folder_ + name;
    std::ofstream(path, std::ios::binary) << source_;
    return path;
  }
  static inline std::string folder_;
  static inline std::string source_;
};

// The kept part starts at the first frame at or after the start offset and
// ends with the last whole frame before the end offset.
TEST_F(Mp3CutTest, KeepsTheWholeFramesBetweenTheCutPointsAndTagsThem) {
  const std::vector<ProbedFrame> frames = ProbeFrames(WorkFile("probe.mp3"));
  ASSERT_GT(frames.size(), 300u);
  struct Case {
    win::LONG startMs, endMs;
  };
  const Case cases[] = {{1234, 8765}, {0, 900}, {100, 300}, {0, 99999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.startMs) + ".." + std::to_string(c.endMs));
    // The expected range is worked out here by hand: the first frame starting at or after the
    // start offset, and the end of the last frame that starts after it and ends at or before the
    // end offset. With 99,999 ms the end offset lies past the file, so the kept part runs to the
    // last whole frame.
    const ByteRange offsets = Mp3CutOffsets(128000, c.startMs, c.endMs);
    std::int64_t start = -1, end = -1;
    for (const ProbedFrame& frame : frames) {
      if (frame.offset >= offsets.start && start < 0) start = frame.offset;
      if (frame.offset >= offsets.start && frame.offset + frame.length <= offsets.end) {
        end = frame.offset + frame.length;
      }
    }
    ASSERT_GE(start, 0);
    ASSERT_GT(end, start);

    const std::string work = WorkFile("Cut Me.mp3");
    ASSERT_TRUE(TrimMp3File(work, "Waterloo", "ABBA", "Pop", "Radio One", 128000, c.startMs, c.endMs));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "Cut Me.mpx"));
    const std::string result = ReadAll(work);
    const std::size_t tag = Id3Size(result);
    ASSERT_GT(tag, 0u);
    // EXPECT_TRUE rather than EXPECT_EQ keeps a mismatch from printing megabytes; equality shows
    // the cut neither adds nor drops audio bytes.
    EXPECT_TRUE(result.substr(tag) == source_.substr(start, end - start));
  }
  // Read after the loop, so only the last case's file is checked for tags.
  TagLib::MPEG::File tagged((folder_ + "Cut Me.mp3").c_str());
  ASSERT_TRUE(tagged.hasID3v2Tag());
  EXPECT_EQ(Id3Text(tagged.ID3v2Tag(), "TIT2"), "Waterloo");
  EXPECT_EQ(Id3Text(tagged.ID3v2Tag(), "TPE1"), "ABBA");
  EXPECT_EQ(Id3Text(tagged.ID3v2Tag(), "TCON"), "Pop");
  // The station frame carries kRecorderStationName, not the "Radio One" passed to TrimMp3File.
  EXPECT_EQ(Id3Text(tagged.ID3v2Tag(), "TRSN"), kRecorderStationName);
}

// A small ID3v2 tag as a station may send one between frames: a title only.
std::string StationTag() {
  // The leading zero is the text-encoding byte of the frame.
  const std::string text = std::string(1, '\0') + "Station jingle";
  std::string frame = "TIT2";
  // Four size bytes, of which only the last is used, then two flag bytes.
  frame += {0, 0, 0, static_cast<char>(text.size()), 0, 0};
  frame += text;
  // Version 3.0, no flags, and the syncsafe size in the last byte, which holds while the frame
  // stays under 128 bytes (here 25).
  std::string tag = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, static_cast<char>(frame.size())};
  return tag + frame;
}

// Tagging the cut as it is written gives the file that cutting and then
// tagging in place gave, also where the kept part begins with a tag the
// station sent, which tagging in place replaces.
TEST_F(Mp3CutTest, GivesTheFileThatCuttingThenTaggingInPlaceGave) {
  const std::string folder = folder_ + "same file/";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "probe.mp3", std::ios::binary) << source_;
  ByteRange firstKept = Mp3CutOffsets(128000, 1234, 8765);
  ASSERT_TRUE(AlignToFrames(folder + "probe.mp3", &firstKept));
  std::string tagged = source_;
  // The tag goes in just before the first kept frame of the 1234..8765 ms cut, so that cut's kept
  // part begins with it.
  tagged.insert(static_cast<std::size_t>(firstKept.start), StationTag());

  struct Case {
    const char* what;
    std::string work;
    win::LONG startMs, endMs;
    bool keptStartsWithTag;
  };
  const Case cases[] = {
      {"frames only", source_, 1234, 8765, false},
      {"nothing kept", source_, 500, 510, false},
      {"a station's tag in front of the kept frames", tagged, 1234, 8765, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string work = folder + "Work.mp3";
    std::ofstream(work, std::ios::binary) << c.work;
    ByteRange kept = Mp3CutOffsets(128000, c.startMs, c.endMs);
    ASSERT_TRUE(AlignToFrames(work, &kept));
    // Confirms that alignment puts the kept start on the tag only in the third case, so that path
    // really is exercised.
    EXPECT_EQ(c.work.compare(static_cast<std::size_t>(kept.start), 3, "ID3") == 0, c.keptStartsWithTag);

    const std::string inPlace = folder + "In place.mp3";
    // The reference file is the aligned kept slice, tagged afterwards in place.
    std::ofstream(inPlace, std::ios::binary) << c.work.substr(static_cast<std::size_t>(kept.start),
                                                              static_cast<std::size_t>(kept.end - kept.start));
    ASSERT_TRUE(WriteTrackTags(inPlace, "Waterloo", "ABBA", "Pop"));
    ASSERT_TRUE(TrimMp3File(work, "Waterloo", "ABBA", "Pop", "Radio One", 128000, c.startMs, c.endMs));
    EXPECT_TRUE(ReadAll(work) == ReadAll(inPlace));
  }
}

TEST_F(Mp3CutTest, CutsInAFolderWithCapitalsAndAnUpperCaseExtension) {
  std::filesystem::create_directories(folder_ + "Upper Dir");
  const std::string work = WorkFile("Upper Dir/Song.MP3");
  ASSERT_TRUE(TrimMp3File(work, "T", "A", "G", "S", 128000, 1000, 3000));
  // Keeping 1000..3000 ms of a roughly ten-second file leaves about a fifth of it.
  EXPECT_LT(ReadAll(work).size(), source_.size() / 2);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "Upper Dir/Song.mpx"));
}

TEST_F(Mp3CutTest, AMissingWorkFileIsAFailure) {
  EXPECT_FALSE(TrimMp3File(folder_ + "gone.mp3", "T", "A", "G", "S", 128000, 0, 1000));
  EXPECT_FALSE(std::filesystem::exists(folder_ + "gone.mpx"));
}

// Turns a braced list into the codec table's format list.
media::CodecInfo::Formats Formats(std::initializer_list<media::StreamConfig> formats) { return formats; }

media::StreamConfig NotWma(const media::StreamConfig& format) {
  media::StreamConfig other = format;
  // A copy with every field alike but the subtype, to see that the subtype alone rules a codec
  // out.
  other.type.subtype = media::Subtype::kOther;
  return other;
}

media::StreamConfig WithoutWaveFormat(const media::StreamConfig& format) {
  media::StreamConfig other = format;
  other.type.hasWaveFormatEx = false;
  return other;
}

TEST(ChooseWmaFormat, LeastBitrateToSpareAtNoLowerRate) {
  using media::WmaFormat;
  // Codec 0 is not WMA v8 (its first format decides, even if later ones
  // would fit); codec 1 and 2 are.
  const std::vector<media::CodecInfo::Formats> table = {
      Formats({NotWma(WmaFormat(2, 44100, 128000)), WmaFormat(2, 44100, 128000)}),
      Formats({WmaFormat(2, 44100, 160000), WmaFormat(2, 44100, 128000), WmaFormat(2, 48000, 128000),
               WithoutWaveFormat(WmaFormat(2, 44100, 130000)), WmaFormat(2, 22050, 130000),
               WmaFormat(1, 44100, 64000)}),
      Formats({WmaFormat(2, 48000, 130000), WmaFormat(2, 44100, 96000)}),
      Formats({}),
  };
  struct Case {
    std::uint16_t channels;
    win::DWORD rate;
    std::uint16_t bits;
    win::DWORD bitrate;
    bool chosen;
    win::DWORD chosenRate, chosenBitrate;
  };
  // A format must match channels and bits and reach the source's rate and bitrate; of those, the
  // least spare bitrate wins, and ties keep the earlier one. For 129,000: codec 1's 130,000 at
  // 44.1 kHz has no wave format and its 130,000 at 22.05 kHz is too slow, so its best spare is
  // 31,000 at 160,000, and codec 2's 130,000 at 48 kHz, with 1,000 to spare, wins.
  const Case cases[] = {
      {2, 44100, 16, 128000, true, 44100, 128000},  // exact fit; the 48 kHz one with the same excess comes later
      {2, 48000, 16, 128000, true, 48000, 128000},  // a higher source rate needs a rate at least as high
      {2, 44100, 16, 129000, true, 48000, 130000},  // a later codec with less to spare wins
      {2, 22050, 16, 96000, true, 44100, 96000},    // a higher rate is fine
      {2, 44100, 16, 150000, true, 44100, 160000},
      {1, 22050, 16, 56000, true, 44100, 64000},
      {2, 44100, 16, 200000, false, 0, 0},  // nothing has that much
      {2, 44100, 8, 64000, false, 0, 0},    // no 8-bit formats
      {6, 44100, 16, 64000, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + " ch " + std::to_string(c.rate) + " " + std::to_string(c.bitrate));
    media::CodecInfo codecs(table);
    media::StreamConfig config;
    ASSERT_EQ(ChooseWmaFormat(codecs, c.channels, c.rate, c.bits, c.bitrate, &config), c.chosen);
    if (!c.chosen) continue;
    EXPECT_EQ(config.type.wfx.nSamplesPerSec, c.chosenRate);
    EXPECT_EQ(config.bitrate, c.chosenBitrate);
    EXPECT_EQ(config.streamName, "Tolvarine");
    EXPECT_EQ(config.connectionName, "Tolvarine");
    EXPECT_EQ(config.streamNumber, 1);
  }
}

TEST(ChooseWmaFormat, TheInstalledTableServesCommonStations) {
  struct Case {
    std::uint16_t channels;
    win::DWORD rate, bitrate, chosenRate, chosenBitrate;
  };
  const Case cases[] = {
      {2, 44100, 128000, 44100, 128000}, {2, 44100, 320000, 44100, 320000}, {2, 22050, 56000, 44100, 64000},
      {1, 22050, 24000, 22050, 24000},   {1, 24000, 32000, 32000, 32000},
  };
  for (const Case& c : cases) {
    media::StreamConfig config;
    // This overload has no table argument and uses the installed one.
    ASSERT_TRUE(ChooseWmaFormat(c.channels, c.rate, 16, c.bitrate, &config)) << c.rate << " " << c.bitrate;
    EXPECT_EQ(config.type.wfx.nSamplesPerSec, c.chosenRate);
    EXPECT_EQ(config.bitrate, c.chosenBitrate);
  }
}

TEST(ChooseWriterInput, KeepsTheDecodedRate) {
  media::Writer writer;
  struct Case {
    std::uint16_t channels;
    win::DWORD rate;
    std::uint16_t bits;
  };
  // 24 and 12 kHz are not among the rates the writer's input lists.
  const Case cases[] = {{2, 44100, 16}, {1, 24000, 16}, {2, 12000, 16}, {1, 22050, 8}};
  for (const Case& c : cases) {
    media::MediaType input;
    ASSERT_TRUE(ChooseWriterInput(writer, c.channels, c.rate, c.bits, &input));
    EXPECT_EQ(input.subtype, media::Subtype::kPCM);
    EXPECT_EQ(input.wfx.nSamplesPerSec, c.rate);
    EXPECT_EQ(input.wfx.nChannels, c.channels);
    EXPECT_EQ(input.wfx.wBitsPerSample, c.bits);
  }
  media::MediaType input;
  // 24-bit input finds no writer input.
  EXPECT_FALSE(ChooseWriterInput(writer, 2, 44100, 24, &input));
}

class WmaTranscodeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { folder_ = FreshFolder("wma_transcode"); }
  static inline std::string folder_;
};

// The WMA holds the kept range at its own speed, whatever the decoded rate.
TEST_F(WmaTranscodeTest, EncodesTheKeptRangeAndTagsIt) {
  struct Case {
    Encoding encoding;
    const char* expectedRate;
  };
  // A 24 kHz mono source at 32 kbit/s comes out at 32 kHz, the rate of the format chosen from the
  // table, not the decoded rate.
  const Case cases[] = {{{44100, 2, 128}, "44100"}, {{24000, 1, 32}, "32000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedRate);
    std::string file = folder_ + "Track " + std::to_string(c.encoding.sampleRate) + ".mp3";
    MakeMp3(file, {{2.0, 440}, {6.0, 660}, {2.0, 440}}, c.encoding);
    const std::string mp3 = file;
    // The path is passed by reference and changed to the WMA's name; mp3 keeps the old path for
    // the checks below.
    ASSERT_TRUE(TranscodeToWma(file, "Waterloo", "ABBA", "Pop", "Radio One",
                               static_cast<win::DWORD>(c.encoding.kbps * 1000), 2000, 8000,
                               static_cast<std::uint16_t>(c.encoding.channels),
                               static_cast<win::DWORD>(c.encoding.sampleRate), 16));
    EXPECT_EQ(file, WmaResultName(mp3));
    EXPECT_FALSE(std::filesystem::exists(mp3));
    auto probed = ProbeFields(file, "stream=codec_name,sample_rate:format=duration:format_tags=title,artist,genre");
    EXPECT_EQ(probed["codec_name"], "wmav2");
    EXPECT_EQ(probed["sample_rate"], c.expectedRate);
    // Keeping 2000..8000 ms leaves six seconds.
    EXPECT_NEAR(std::stod(probed["duration"]), 6.0, 0.1);
    EXPECT_EQ(probed["TAG:title"], "Waterloo");
    EXPECT_EQ(probed["TAG:artist"], "ABBA");
    EXPECT_EQ(probed["TAG:genre"], "Pop");
    TagLib::ASF::File wma(file.c_str());
    ASSERT_TRUE(wma.isValid());
    EXPECT_EQ(wma.tag()->attribute("WM/RadioStationName").front().toString().to8Bit(true), kRecorderStationName);
  }
}

TEST_F(WmaTranscodeTest, NoFittingFormatLeavesTheWorkFile) {
  std::string file = folder_ + "Loud.mp3";
  MakeMp3(file, {{2.0, 440}});
  const std::string mp3 = file;
  // No format of the table reaches 500 kbit/s.
  EXPECT_FALSE(TranscodeToWma(file, "T", "A", "G", "S", 500000, 0, 1000, 2, 44100, 16));
  // On failure the path is left as it was, and the work file stays.
  EXPECT_EQ(file, mp3);
  EXPECT_TRUE(std::filesystem::exists(mp3));
  EXPECT_FALSE(std::filesystem::exists(WmaResultName(mp3)));
}

}  // namespace
