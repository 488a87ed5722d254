// The stream side's text rules: the station address, the reply header, the
// in-band titles, the artist/track split and the names made from them.
#include "engine/stream/icy_header.h"
#include "engine/stream/safe_file_name.h"
#include "engine/stream/stream_title.h"
#include "engine/stream/stream_url.h"
#include "engine/stream/track_work_file.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// Each row gives a URL and the host, port and path SplitStreamUrl must produce; missing parts
// default to port 80 and path "/", and an oversized port saturates at the LONG maximum instead of
// wrapping.
TEST(StreamUrl, SplitsHostPortAndPath) {
  struct Case {
    const char* url;
    const char* host;
    win::LONG port;
    const char* path;
  };
  const Case cases[] = {
      {"http://radio.example:8000/", "radio.example", 8000, "/"},
      {"http://radio.example/live", "radio.example", 80, "/live"},
      {"http://radio.example:8010", "radio.example", 8010, "/"},
      {"http://radio.example", "radio.example", 80, "/"},
      // The ":" is searched in the path too: the port then reads as 0.
      {"http://radio.example/a:b", "radio.example", 0, "/a:b"},
      {"http://radio.example:8000/x:9/y", "radio.example", 8000, "/x:9/y"},
      {"http://radio.example:abc/", "radio.example", 0, "/"},
      {"http://radio.example:99999999999/", "radio.example", std::numeric_limits<win::LONG>::max(), "/"},
      {"icy://10.0.0.1:8080/stream.mp3?x=1", "10.0.0.1", 8080, "/stream.mp3?x=1"},
      {"radio.example:8000/", "", 80, "/"},  // no "//": no host
      {"", "", 80, "/"},
      {"http://:8000/", "", 8000, "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const StreamUrlParts parts = SplitStreamUrl(c.url);
    EXPECT_EQ(parts.host, c.host);
    EXPECT_EQ(parts.port, c.port);
    EXPECT_EQ(parts.path, c.path);
  }
}

// Only a first line with status 200 after ICY or HTTP, in any letter case, is accepted; a blank
// must separate the parts, so "ICY200OK" fails, and a 302 redirect is refused like a 404.
TEST(IcyHeader, AcceptsOnlyStatus200) {
  struct Case {
    const char* header;
    bool accepted;
  };
  const Case cases[] = {
      {"ICY 200 OK\r\n", true},
      {"HTTP/1.0 200 OK\r\n", true},
      {"http/1.1 200 OK\r\nicy-br:128\r\n", true},
      {"ICY 404 Resource Not Found\r\n", false},
      {"HTTP/1.0 302 Found\r\nLocation: x\r\n", false},
      {"Content-Type: audio/mpeg\r\n", false},
      {"ICY200OK\r\n", false},
      {"ICY", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    IcyStationValues values;
    EXPECT_EQ(ParseIcyResponse(c.header, &values), c.accepted);
  }
}

// Keys match regardless of case and the blanks after the colon are dropped, but blanks at the end
// are kept, as the genre row shows; the numeric values land in bitrateKbps and metadataInterval.
TEST(IcyHeader, ReadsStationValues) {
  const std::string header =
      "ICY 200 OK\r\nICY-NAME: Jazz\r\nicy-url:http://jazz.example\r\nicy-genre: Smooth  \r\n"
      "icy-br:  128\r\nicy-metaint:8192\r\n";
  IcyStationValues values;
  ASSERT_TRUE(ParseIcyResponse(header, &values));
  EXPECT_EQ(values.name, "Jazz");
  EXPECT_EQ(values.webPage, "http://jazz.example");
  EXPECT_EQ(values.genre, "Smooth  ");  // white space at the end stays
  EXPECT_EQ(values.bitrateKbps, 128);
  EXPECT_EQ(values.metadataInterval, 8192);
}

// The outputs start as "stale" and 99, so every row also checks that a lookup overwrites them even
// when the key is absent or the value unusable, giving "" and 0.
TEST(IcyHeader, SingleLookups) {
  struct Case {
    const char* header;
    const char* key;
    const char* text;
    win::LONG number;
  };
  const Case cases[] = {
      {"icy-br:128\r\n", "icy-br:", "128", 128},
      {"icy-br:  128\r\n", "icy-br:", "128", 128},
      {"icy-name:X\r\n", "icy-name:", "", 0},  // shorter than two characters
      {"icy-name: X\r\n", "icy-name:", "X", 0},
      {"ICY-NAME: Jazz\r\n", "icy-name:", "Jazz", 0},
      {"icy-name: no line end", "icy-name:", "", 0},
      {"icy-genre: Rock\r\n", "icy-name:", "", 0},
      {"icy-br:-64\r\n", "icy-br:", "-64", -64},
      {"icy-br:99999999999\r\n", "icy-br:", "99999999999", std::numeric_limits<win::LONG>::max()},
      {"icy-br:fast\r\n", "icy-br:", "fast", 0},
      // The first occurrence anywhere counts.
      {"x-icy-br:12\r\nicy-br:128\r\n", "icy-br:", "12", 12},
  };
  // Both lookups read the same row, so a value that is no number, like "fast", still comes back as
  // text while its number is 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    std::string text = "stale";
    win::LONG number = 99;
    GetHeaderString(c.header, c.key, &text);
    GetHeaderInt(c.header, c.key, &number);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(number, c.number);
  }
}

// The offset returned is where "\r\n\r\n" begins: "ICY 200 OK" is 10 bytes, so 10. A zero byte
// before it ends the search, and a length of 12 cuts the buffer before the second line end.
TEST(IcyHeader, FindsHeaderEndOnlyInText) {
  const std::string withEnd = "ICY 200 OK\r\n\r\nAUDIO";
  EXPECT_EQ(FindHeaderEnd(withEnd.data(), withEnd.size()), 10u);
  const std::string zeroFirst("ICY 200\0 OK\r\n\r\n", 15);
  EXPECT_EQ(FindHeaderEnd(zeroFirst.data(), zeroFirst.size()), std::string::npos);
  EXPECT_EQ(FindHeaderEnd(withEnd.data(), 12), std::string::npos);
}

// The expected bytes are ten seconds at kbps * 1000 / 8 bytes a second: 128 gives 16000 * 10 =
// 160000 and 1 gives 1250; any rate outside 1 to 640 gives 0, so overflow-sized rates never
// multiply.
TEST(IcyHeader, OverlapIsTenSecondsOfPlausibleBitrates) {
  const std::pair<win::LONG, win::LONG> cases[] = {
      {128, 160000}, {1, 1250}, {640, 800000}, {0, 0}, {-128, 0}, {641, 0}, {999999, 0},
      {std::numeric_limits<win::LONG>::max(), 0}};
  for (const auto& [kbps, bytes] : cases) EXPECT_EQ(OverlapBytes(kbps), bytes) << kbps;
}

// The title starts as "previous"; only a block with "StreamTitle='" but no ";" at all leaves it
// alone, while a block without the key clears it.
TEST(StreamTitle, ParsesTheBlockText) {
  struct Case {
    const char* metadata;
    const char* title;
  };
  const Case cases[] = {
      {"StreamTitle='Artist - Title';StreamUrl='';", "Artist - Title"},
      {"STREAMTITLE='Mixed Case';", "Mixed Case"},
      {"streamtitle='x';", "x"},
      // The title ends at the first quote-semicolon; a ";" inside it stays.
      {"StreamTitle='It's Three; ok';StreamUrl='';", "It's Three; ok"},
      {"StreamTitle='Hello;World';", "Hello;World"},
      // Without a quote-semicolon the first ";" ends it, one character early.
      {"StreamTitle='Hello;World", "Hell"},
      {"StreamTitle='';", ""},
      {"StreamTitle=';", ""},  // nothing between the quote and the ";"
      {"StreamTitle='no end", "previous"},
      {"StreamUrl='http://x';", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.metadata);
    std::string title = "previous";
    ParseStreamTitle(c.metadata, &title);
    EXPECT_EQ(title, c.title);
  }
}

// Stations that send Windows-1252 (or Latin-1) instead of UTF-8: such a
// text is read as Windows-1252 and made UTF-8 where it enters; UTF-8 stays
// as it came, so a text is never converted twice.
TEST(StationText, TextsThatAreNotUtf8AreReadAsWindows1252) {
  struct Case {
    const char* sent;
    const char* utf8;
  };
  const Case cases[] = {
      {"Caf\xE9 del Mar", "Caf\xC3\xA9 del Mar"},
      {"Caf\xC3\xA9 del Mar", "Caf\xC3\xA9 del Mar"},
      {"\x93Hits\x94 \x80 \x9F", "\xE2\x80\x9CHits\xE2\x80\x9D \xE2\x82\xAC \xC5\xB8"},
      {"Na\xEFve \xFF", "Na\xC3\xAFve \xC3\xBF"},
      // Broken or overlong UTF-8 is no UTF-8.
      {"\xC3 x", "\xC3\x83 x"},
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"plain ASCII", "plain ASCII"},
  };
  // Each sample goes into the name, genre and web page of a header and into a title block, so both
  // entry points must convert it the same way; the UTF-8 sample must come back byte for byte.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    const std::string header = std::string("ICY 200 OK\r\nicy-name: ") + c.sent + "\r\nicy-genre: " + c.sent +
                               "\r\nicy-url: " + c.sent + "\r\n";
    IcyStationValues values;
    ASSERT_TRUE(ParseIcyResponse(header, &values));
    EXPECT_EQ(values.name, c.utf8);
    EXPECT_EQ(values.genre, c.utf8);
    EXPECT_EQ(values.webPage, c.utf8);
    std::string title;
    ParseStreamTitle(std::string("StreamTitle='") + c.sent + "';", &title);
    EXPECT_EQ(title, c.utf8);
  }
}

// " - " is the first choice of separator, then "-" or ",", with the blanks around each part
// trimmed: "A-B - C" splits at " - " into "A-B" and "C". A parenthesised group ahead of the
// separator becomes the artist, its outer parentheses removed, and the text after it the track.
TEST(StreamTitle, SplitsArtistAndTrack) {
  struct Case {
    const char* title;
    const char* artist;
    const char* track;
  };
  const Case cases[] = {
      {"Artist - Title", "Artist", "Title"},
      {"A , B", "A", "B"},
      {"A, B", "A", "B"},
      {"A-B", "A", "B"},
      {"A,B", "A", "B"},
      {"A-B - C", "A-B", "C"},
      {"Artist, Title", "Artist", "Title"},
      {"  A  -  B  ", "A", "B"},
      {"(X) Y - Z", "X", "Y - Z"},
      {"(The Band) Song - Live", "The Band", "Song - Live"},
      {"((A)) B - C", "(A)", "B - C"},
      {"Pre (Grp) Song - Live", "Grp", "Song - Live"},  // text before the group is dropped
      {"(open - never closed", "(open - never closed", ""},
      {"A - (B) C", "A", "(B) C"},
      {" - B", "", "B"},
      {"A - ", "A", ""},
      // Without any separator the artist stays and the track is untouched.
      {"(Band) Song", "previous", "(Band) Song"},
      {"  Only a title  ", "previous", "  Only a title  "},
      {"", "previous", ""},
  };
  // The outputs start as "previous" and "stale", so each row shows which of them the split
  // overwrites.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::string artist = "previous";
    std::string track = "stale";
    SplitStreamTitle(c.title, &artist, &track);
    EXPECT_EQ(artist, c.artist);
    EXPECT_EQ(track, c.track);
  }
}

TEST(SafeFileName, BlanksTheTenCharactersAndTrimsTheEnds) {
  const std::pair<std::string, std::string> cases[] = {
      {"AC/DC - What?.mp3", "AC DC - What .mp3"},
      {"/\\:*?\"<>|,", ""},
      {"  a\tb  ", "a\tb"},
      {"a,b|c", "a b c"},
      {"..", ".."},  // file names keep their dots; folder names have their own rule
  };
  // The pair is taken by value so MakeSafeFileName can change the text in place.
  for (auto [text, safe] : cases) {
    MakeSafeFileName(text);
    EXPECT_EQ(text, safe);
  }
}

// Each part is cut to 25 characters, joined with " - " and ".mp3", and held to the file name
// rules, so "AC/DC" becomes "AC DC"; two empty parts leave "- .mp3" once the leading blank is
// trimmed.
TEST(SafeFileName, WorkFileNameCutsEachPartTo25Characters) {
  EXPECT_EQ(TrackWorkFileName("AC/DC", "What?"), "AC DC - What .mp3");
  EXPECT_EQ(TrackWorkFileName("", ""), "- .mp3");
  EXPECT_EQ(TrackWorkFileName(std::string(30, 'a'), std::string(30, 'b')),
            std::string(25, 'a') + " - " + std::string(25, 'b') + ".mp3");
  // 30 two-byte characters make 60 bytes; the cut counts characters, so 25 of them keep 50 bytes.
  std::string accents;
  for (int i = 0; i < 30; ++i) accents += "\xC3\xA9";  // é
  EXPECT_EQ(TrackWorkFileName(accents, "t"), accents.substr(0, 50) + " - t.mp3");
}

TEST(SafeFileName, FirstCharactersNeverSplitsOrGrowsUnbounded) {
  EXPECT_EQ(FirstCharacters("\xE2\x82\xAC\xE2\x82\xAC", 1), "\xE2\x82\xAC");  // €€
  EXPECT_EQ(FirstCharacters("ab", 5), "ab");
  // Broken text: a run of continuation bytes counts as characters of its own
  // beyond three, so 25 characters stay within 100 bytes.
  const std::string broken = "A" + std::string(200, '\x80');
  // The lead "A" takes at most three continuation bytes as its own, so the first character here is
  // four bytes, and 25 characters of at most four bytes cap the second result at 100.
  EXPECT_EQ(FirstCharacters(broken, 1), "A\x80\x80\x80");
  EXPECT_LE(FirstCharacters(broken, 25).size(), 100u);
}

// Names that are empty or only dots and blanks after the file name rules fall back to the given
// folder name, so none can name the current or parent folder; "/" is blanked first, which is why
// "../.." stays a single name ".. .." and "/" alone falls back. Longer names are cut to 25
// characters.
TEST(SafeFileName, FolderNamesNeverLeaveTheirFolder) {
  const std::pair<std::string, std::string> cases[] = {
      {"Jazz FM", "Jazz FM"},
      {"", "_Unknown Artist_"},
      {".", "_Unknown Artist_"},
      {"..", "_Unknown Artist_"},
      {" ... ", "_Unknown Artist_"},
      {"/", "_Unknown Artist_"},
      {"../..", ".. .."},
      {"a/..", "a .."},
      {std::string(30, 'x'), std::string(25, 'x')},
  };
  for (const auto& [name, folder] : cases) {
    EXPECT_EQ(MakeSafeFolderName(name, kUnknownArtistFolder), folder) << name;
  }
  // The fallback is whatever name the caller passes, here the station one.
  EXPECT_EQ(MakeSafeFolderName("..", kUnknownStationFolder), "_Unknown Station_");
}

}  // namespace
