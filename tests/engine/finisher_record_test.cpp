/*
 * Checks how a finished track is filed under the record folder. RecordPath builds the
 * station/artist/"artist - track" path, RecordTrack copies a finished work file there, and the
 * Application's artist lists decide by substring. RecordTrackTest uses FinisherTest's folders:
 * Finished writes a work file of a given size filled with 'n', and Recorded names the place
 * RecordTrack should put it.
 */
#include "engine/finisher/record_track.h"
#include "tests/engine/finisher_test_support.h"

#include <fstream>

using namespace finisher_test;

namespace {

TEST(RecordPath, FormsStationArtistAndFileNames) {
  struct Case {
    const char* what;
    std::string station, artist, track, finished, expected;
  };
  // Each overlong case adds two characters to these 25, so the expected path shows station, artist
  // and track each cut to exactly 25.
  const std::string long25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  // The extension comes from the finished file with its case kept, and ':', '/' and '?' become
  // spaces. Names that are empty, or that end up only dots or spaces, fall back to the unknown
  // placeholders. Twenty-four 'a' plus two 'é' is 26 characters but 28 UTF-8 bytes, so a
  // 25-character cut keeps one whole 'é'.
  const Case cases[] = {
      {"plain", "Radio One", "ABBA", "Waterloo", "/w/x.mp3", "/R/Radio One/ABBA/ABBA - Waterloo.mp3"},
      {"missing artist", "Radio One", "", "Intro", "/w/x.wma",
       "/R/Radio One/_Unknown Artist_/_Unknown Artist_ - Intro.wma"},
      {"25-character cuts", long25 + "Z1", long25 + "Z2", long25 + "Z3", "/w/x.mp3",
       "/R/" + long25 + "/" + long25 + "/" + long25 + " - " + long25 + ".mp3"},
      {"cut counts characters, not bytes", "Ω", std::string(24, 'a') + "éé", "t", "/w/x.mp3",
       "/R/Ω/" + std::string(24, 'a') + "é/" + std::string(24, 'a') + "é - t.mp3"},
      {"unsafe characters", "Hits: 80s/90s", "AC/DC", "Who? Me", "/w/x.MP3", "/R/Hits  80s 90s/AC DC/AC DC - Who  Me.MP3"},
      {"names that clean to dots", "..", "...", "t", "/w/x.mp3",
       "/R/_Unknown Station_/_Unknown Artist_/_Unknown Artist_ - t.mp3"},
      {"names that clean to nothing", " / ", "?", "t", "/w/x.mp3",
       "/R/_Unknown Station_/_Unknown Artist_/_Unknown Artist_ - t.mp3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecordPath("/R/", c.station, c.artist, c.track, c.finished), c.expected) << c.what;
  }
}

class RecordTrackTest : public FinisherTest {
 protected:
  std::string Finished(std::size_t size) {
    const std::string path = workFolder_ + "ABBA - Waterloo.mp3";
    std::ofstream(path, std::ios::binary) << std::string(size, 'n');
    return path;
  }
  std::string Recorded() const { return recordDir_ + "Radio One/ABBA/ABBA - Waterloo.mp3"; }
};

TEST_F(RecordTrackTest, CopiesIntoNewStationAndArtistFolders) {
  EXPECT_TRUE(RecordTrack(Finished(400), recordDir_, "ABBA", "Waterloo", "Radio One"));
  EXPECT_EQ(audio_fixtures::ReadAll(Recorded()), std::string(400, 'n'));
}

TEST_F(RecordTrackTest, OnlyALargerFileReplacesARecording) {
  std::filesystem::create_directories(recordDir_ + "Radio One/ABBA");
  struct Case {
    std::size_t existing, finished;
    char kept;
  };
  // Existing and new sizes in bytes: an equal or larger recording stays ('o'), and only the
  // 300-byte one gives way to the 400-byte file ('n'). The first byte tells which file is left,
  // and RecordTrack reports success in every case.
  const Case cases[] = {{400, 400, 'o'}, {500, 400, 'o'}, {300, 400, 'n'}};
  for (const Case& c : cases) {
    std::ofstream(Recorded(), std::ios::binary) << std::string(c.existing, 'o');
    EXPECT_TRUE(RecordTrack(Finished(c.finished), recordDir_, "ABBA", "Waterloo", "Radio One"));
    EXPECT_EQ(audio_fixtures::ReadAll(Recorded())[0], c.kept) << c.existing << " vs " << c.finished;
  }
}

// The record folder can vanish while REC is on (renamed, a drive not
// mounted); the next track makes it again, with any missing parent.
TEST_F(RecordTrackTest, MakesAMissingRecordFolderAndItsParents) {
  const std::string finished = Finished(400);
  // The second folder lies three levels below the working directory, and none of those levels
  // exist.
  for (const std::string& recordDir : {recordDir_, workingDir_ + "Gone/Deeper/Music/"}) {
    std::filesystem::remove_all(recordDir_);
    EXPECT_TRUE(RecordTrack(finished, recordDir, "ABBA", "Waterloo", "Radio One"));
    EXPECT_EQ(audio_fixtures::ReadAll(recordDir + "Radio One/ABBA/ABBA - Waterloo.mp3"), std::string(400, 'n'))
        << recordDir;
  }
}

TEST_F(RecordTrackTest, IgnoresARecordFolderItCannotMake) {
  std::ofstream(workingDir_ + "blocked") << "a file where a folder should be";
  // A plain file blocks the folder; RecordTrack still returns true and leaves that file as it was.
  EXPECT_TRUE(RecordTrack(Finished(400), workingDir_ + "blocked/Music/", "ABBA", "Waterloo", "Radio One"));
  EXPECT_FALSE(std::filesystem::is_directory(workingDir_ + "blocked"));
}

// With both lists empty, every artist is included and none excluded. Once an inclusion entry
// exists, an artist not containing it, such as Queen, is left out. The test owns its Application,
// so it calls Shutdown itself.
TEST(ArtistRules, SubstringsDecideAndExclusionListsStartEmpty) {
  auto app = std::make_shared<Application>();
  EXPECT_TRUE(app->IsArtistIncluded("Anyone"));
  EXPECT_FALSE(app->IsArtistExcluded("Anyone"));
  app->AddInclusionArtist("bba");
  app->AddExclusionArtist("ABBA");
  EXPECT_TRUE(app->IsArtistIncluded("Abba"));
  EXPECT_FALSE(app->IsArtistExcluded("Abba"));  // case counts
  EXPECT_FALSE(app->IsArtistIncluded("Queen"));
  EXPECT_TRUE(app->IsArtistExcluded("ABBA Tribute"));
  app->AddExclusionArtist("");
  EXPECT_TRUE(app->IsArtistExcluded("Queen"));  // an empty entry is in every name
  app->Shutdown();
}

}  // namespace
