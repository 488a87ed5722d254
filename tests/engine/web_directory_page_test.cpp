#include "engine/web/station_lookup.h"

#include "tests/engine/web_directory_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace web_fixture;

std::string Find(const std::string& page, const std::string& name, LONG bitrate) {
  std::string link = "(none)";
  return FindStationInDirectory(page, name, bitrate, &link) ? link : "(none)";
}

TEST(DirectoryPageWalk, PicksTheRowWhoseNameBitrateAndFormatMatch) {
  const std::string page = Page({{"Night Owl", "96", "MP3", "/pls?id=1"},
                                 {"night owl", "128", "MP3", "/pls?id=2"},
                                 {"Night Owl", "128", "AAC", "/pls?id=3"},
                                 {"Night Owl", "128", "mP3", "/pls?id=4"},
                                 {"Night Owl", "128", "MP3", "/pls?id=5"}});
  struct Case {
    std::string name;
    LONG bitrate;
    std::string link;
  } cases[] = {
      // Rows 1 to 3 differ in bitrate, in the name's letter case and in format;
      // row 4 says "mP3", which counts as MP3.
      {"Night Owl", 128, "/pls?id=4"},
      {"Night Owl", 96, "/pls?id=1"},
      {"  Night Owl \t", 96, "/pls?id=1"},  // the requested name is trimmed
      {"night owl", 128, "/pls?id=2"},
      {"NIGHT OWL", 128, "(none)"},
      {"Night Owl", 64, "(none)"},
      {"Night", 96, "(none)"},  // the whole name must match
  };
  for (const Case& c : cases) EXPECT_EQ(Find(page, c.name, c.bitrate), c.link) << c.name << " " << c.bitrate;
}

TEST(DirectoryPageWalk, ReadsCellTextsTheWayTheDirectoryWritesThem) {
  struct Case {
    Station station;
    std::string requested;
    LONG bitrate;
  } cases[] = {
      {{"  Spaced Name \r\n", "128", "MP3", "/a"}, "Spaced Name", 128},
      {{"Jazz & Blues", " +128 kbps", "mp3", "/b?x=1&y=2"}, "Jazz & Blues", 128},
      {{"Zero", "n/a", "MP3", "/c"}, "Zero", 0},  // no leading digit reads as 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(Page({c.station}), c.requested, c.bitrate), c.station.link) << c.requested;
  }
}

TEST(DirectoryPageWalk, ExaminesOnlyEveryOtherRowAfterTheHeaderRows) {
  const Station wanted{"Wanted", "128", "MP3", "/wanted"};
  const Station other{"Other", "128", "MP3", "/other"};
  // Before "[Genre]" nothing is examined.
  EXPECT_EQ(Find(Row(wanted) + Page({other}), "Wanted", 128), "(none)");
  // The first row after "[Genre]" is skipped, however it looks.
  EXPECT_EQ(Find("<table><tr><td>[Genre]</td></tr>\n" + Row(wanted) + kNowPlaying + kEnd, "Wanted", 128),
             "(none)");
  // After a row that does not match, the next row is skipped and the one after examined.
  EXPECT_EQ(Find(kHead + Row(other) + Row(wanted) + kEnd, "Wanted", 128), "(none)");
  EXPECT_EQ(Find(kHead + Row(other) + Row(other) + Row(wanted) + kEnd, "Wanted", 128), "/wanted");
}

TEST(DirectoryPageWalk, EndsWithoutAMatchAtTheEndRowOrWhenThePageRunsOut) {
  const Station wanted{"Wanted", "128", "MP3", "/wanted"};
  const std::string full = Page({wanted});
  std::string withoutGenre = full;
  withoutGenre.replace(full.find("[Genre]"), 7, "[genre]");
  const std::string pages[] = {
      Page({}, kEnd + kNowPlaying + Row(wanted) + kNowPlaying),  // rows after the end row
      withoutGenre,
      full.substr(0, full.find("/wanted") + 4),  // cut inside the link
      full.substr(0, full.find("Wanted") + 3),   // cut inside the name
      full.substr(0, full.find("MP3")),          // cut before the format
      "",
      "[Genre]",
      "[Genre]<tr><tr><td",
      std::string("[Genre]<tr>\0<tr><td>\"<td<a\"", 27),
  };
  for (const std::string& page : pages) EXPECT_EQ(Find(page, "Wanted", 128), "(none)") << page;
}

TEST(DirectoryPageWalk, GoesThroughAPageOfSeveralMegabytes) {
  std::vector<Station> stations(12000, Station{"Filler Station", "64", "MP3", "/filler"});
  stations.push_back({"Last One", "128", "MP3", "/last"});
  const std::string page = Page(stations);
  ASSERT_GT(page.size(), 5u * 1000 * 1000);
  EXPECT_EQ(Find(page, "Last One", 128), "/last");
  EXPECT_EQ(Find(page, "Missing", 128), "(none)");
}

TEST(PlaylistAddress, IsTheFirstHttpAddressUpToItsLineFeedTrimmed) {
  struct Case {
    std::string playlist;
    std::string address;
  } cases[] = {
      {"[playlist]\r\nnumberofentries=2\r\nFile1=http://10.0.0.1:8000/live\r\nFile2=http://b/\r\n",
       "http://10.0.0.1:8000/live"},
      {"http://first/ \t\nhttp://second/\n", "http://first/"},
      {"[playlist]\r\nFile1=http://only.line/without/feed", "(none)"},
      {"[playlist]\r\nFile1=https://secure/x\r\n", "(none)"},
      {"", "(none)"},
  };
  for (const Case& c : cases) {
    std::string address = "(none)";
    FindStreamAddress(c.playlist, &address);
    EXPECT_EQ(address, c.address) << c.playlist;
  }
}

}  // namespace
