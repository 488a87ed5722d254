// Whatever bytes a station sends, the stream reader ends cleanly or goes on:
// no crash, no file outside the engine's work folder, no file left behind.
#include "stream_test_support.h"

#include "tools/icy_station/icy_stream.h"
#include "tools/icy_station/scripted_station.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

using icy_station::IcyHeader;
using icy_station::MetadataBlock;
using icy_station::Script;
using icy_station::ScriptedStation;
using namespace stream_test;

// Titles made of what names are dangerous with: separators, dots, slashes,
// parentheses, quotes, zero and high bytes.
std::string HostileTitle(std::mt19937& random) {
  static const std::string kAlphabet = std::string("./\\-,() ;'a\xff\xc3", 14) + std::string(1, '\0');
  std::string title;
  const size_t length = random() % 90;
  for (size_t i = 0; i < length; ++i) title += kAlphabet[random() % kAlphabet.size()];
  return title;
}

// A broadcast whose metadata blocks hold hostile titles or random bytes, at
// random places, with random length bytes.
std::string HostileStream(unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes;
  for (int block = 0; block < 400; ++block) {
    bytes += std::string(64, 'a');  // the interval's audio
    switch (random() % 4) {
      case 0:
        bytes += MetadataBlock("StreamTitle='" + HostileTitle(random) + "';");
        break;
      case 1:
        bytes += MetadataBlock(HostileTitle(random));
        break;
      case 2: {
        // A length byte with whatever follows it as the block.
        const size_t length = random() % 256;
        bytes += static_cast<char>(length);
        for (size_t i = 0; i < length * 16; ++i) bytes += static_cast<char>(random());
        break;
      }
      default:
        bytes += '\0';
    }
  }
  return bytes;
}

TEST_F(StreamTest, HostileMetadataStaysInTheWorkFolder) {
  const std::string header = IcyHeader({{"icy-name", " ../../x"}, {"icy-br", " 1"}, {"icy-metaint", " 64"}});
  std::vector<Script> scripts;
  for (unsigned seed = 1; seed <= 3; ++seed) scripts.push_back(Script().Send(header + HostileStream(seed)).Close());
  scripts.push_back(Script().Hold());
  ScriptedStation station(scripts);

  app_->StartStream(station.Url());
  ASSERT_TRUE(WaitForEvents(kOnConnectionDropped, 3, 30000));
  app_->StopStream();

  const std::filesystem::path folder = std::filesystem::path(app_->EngineWorkFolder()).lexically_normal();
  const auto handed = tracks_.Tracks();
  EXPECT_GT(handed.size(), 10u);
  for (const HandedTrack& track : handed) {
    const std::filesystem::path file(track.job.strFile);
    EXPECT_EQ(file.parent_path().lexically_normal() / "", folder) << track.job.strFile;
    EXPECT_EQ(file.filename().string().find('/'), std::string::npos);
  }
  EXPECT_TRUE(FilesIn(app_->EngineWorkFolder()).empty());
  // Nothing was written next to the work folder either.
  EXPECT_EQ(FilesIn(workingDir_), std::vector<std::string>{".tolvarine-work"});
}

TEST_F(StreamTest, RandomBytesInsteadOfAStationAreDrops) {
  std::mt19937 random(7);
  std::vector<Script> scripts;
  for (int i = 0; i < 2; ++i) {
    std::string noise(40000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    // The second connection's noise follows a valid status line and blank line.
    scripts.push_back(Script().Send(i == 0 ? noise : "ICY 200 OK\r\nicy-metaint: 17\r\n\r\n" + noise).Close());
  }
  scripts.push_back(Script().Hold());
  ScriptedStation station(scripts);
  app_->StartStream(station.Url());
  ASSERT_TRUE(WaitForEvents(kOnConnectionDropped, 2, 30000));
  app_->StopStream();
  EXPECT_TRUE(FilesIn(app_->EngineWorkFolder()).empty());
}

}  // namespace
