// The options dialog's rules and the capture path, without windows.
#include "player/common/record_path.h"
#include "player/dialogs/options_rules.h"
#include "player/window_helpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <ostream>

// GoogleTest uses a PrintTo overload it finds for a type, so failed comparisons of QString values
// print the text in quotes rather than raw bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace player {
namespace {

TEST(OptionsRulesTest, DiskSpaceMustBeAWholeNumber) {
  // WholeMegabytes trims surrounding blanks but accepts no sign, fraction or exponent, and nothing
  // past the qint32 maximum: 2147483647 passes, while 2147483648 fails; empty or blank-only input
  // also gives no value.
  const struct {
    const char* typed;
    std::optional<qint32> expected;
  } cases[] = {
      {"0", 0},       {" 250 ", 250}, {"2147483647", 2147483647}, {"", std::nullopt},   {"   ", std::nullopt},
      {"abc", std::nullopt}, {"-1", std::nullopt}, {"12.5", std::nullopt}, {"+5", std::nullopt},
      {"2147483648", std::nullopt}, {"1e3", std::nullopt},
  };
  // Streaming the typed text names the failing case, since all cases share one expectation line.
  for (const auto& c : cases) EXPECT_EQ(WholeMegabytes(c.typed), c.expected) << c.typed;
}

TEST(OptionsRulesTest, StoredValuesFindTheirListPositions) {
  // The rate list holds 28 at position 0, 56 at 2 and 128 at 3; stored 0 and any unlisted rate
  // both map to the last position, 4.
  EXPECT_EQ(RateIndexOf(28), 0);
  EXPECT_EQ(RateIndexOf(128), 3);
  EXPECT_EQ(RateIndexOf(0), 4);
  EXPECT_EQ(RateIndexOf(96), 4);  // not listed: "ALL"
  EXPECT_EQ(RateAt(2), 56);
  EXPECT_EQ(RateAt(4), 0);
  // A count of 15 sits at position 10, and a negative count falls back to the first position.
  EXPECT_EQ(RecentCountIndexOf(15), 10);
  EXPECT_EQ(RecentCountIndexOf(-3), 0);
  EXPECT_EQ(OutputFormatIndexOf(0), -1);  // no choice shown
  EXPECT_EQ(OutputFormatIndexOf(1), 0);
  EXPECT_EQ(OutputFormatIndexOf(7), 1);
}

TEST(OptionsRulesTest, SummaryAndVersionTexts) {
  // A zero count gets its own wording instead of "[0] ...".
  EXPECT_EQ(FavoriteStationText(0), "No favorite stations");
  EXPECT_EQ(FavoriteStationText(4), "[4] favorite stations");
  EXPECT_EQ(RecordingRestrictionsText(0, "x"), "No artist restrictions");
  EXPECT_EQ(RecordingRestrictionsText(1, "x"), "Artist Restrictions: Record selected artists");
  EXPECT_EQ(RecordingRestrictionsText(2, "x"), "Artist Restrictions: Exclude selected artists");
  // Modes 0 to 2 have fixed texts; any other mode returns the second argument as it was passed.
  EXPECT_EQ(RecordingRestrictionsText(3, "unchanged"), "unchanged");
  // With no stations, the date is dropped from the text.
  EXPECT_EQ(MasterStationText(0, "2024-01-01"), "No stations configured");
  EXPECT_EQ(MasterStationText(1523, "2024-01-01 12:00:00"), "[1523] stations on 2024-01-01 12:00:00");
  // Minor is padded to two digits and revision to three: 1, 9, 42 gives "1.09.042".
  EXPECT_EQ(VersionText(1, 9, 42), "1.09.042");
}

TEST(OptionsRulesTest, TypedFoldersUseSlashesAndEndInOne) {
  // Backslashes become slashes and one trailing slash is added, never doubled.
  EXPECT_EQ(NormalisedFolder("/music\\cache"), "/music/cache/");
  EXPECT_EQ(NormalisedFolder("/music/cache/"), "/music/cache/");
}

TEST(OptionsRulesTest, OnlyAbsoluteFoldersPassAndTildeMeansHome) {
  // HOME is pinned because a leading tilde is expanded from it; the saved value is put back
  // afterwards so later tests see the real one.
  const QByteArray savedHome = qgetenv("HOME");
  qputenv("HOME", "/home/listener");
  const struct {
    const char* typed;
    const char* written;
    bool absolute;
  } cases[] = {
      {"/music", "/music/", true},
      {"~", "/home/listener/", true},
      {"~/", "/home/listener/", true},
      {"~/Music/cache", "/home/listener/Music/cache/", true},
      {"~\\Music", "/home/listener/Music/", true},
      {"rel", "rel/", false},
      {".", "./", false},
      {"./cache", "./cache/", false},
      {"../cache", "../cache/", false},
      {" /music", " /music/", false},  // a blank first is a folder named so, in the current folder
      {"~listener/Music", "~listener/Music/", false},
      {"Music/~", "Music/~/", false},
  };
  for (const auto& c : cases) {
    const QString written = NormalisedFolder(c.typed);
    EXPECT_EQ(written, c.written) << c.typed;
    EXPECT_EQ(IsAbsoluteFolder(written), c.absolute) << c.typed;
  }
  qputenv("HOME", savedHome);
}

TEST(RecordPathTest, StationAndArtistFoldersStayInsideTheRecordFolder) {
  const QString rec = "/rec/";
  // The copy keeps the source's file name under the station and artist folders.
  EXPECT_EQ(RecordedCopyPath(rec, "Jazz FM", "Band", "/cache/RewindCache/Band - Song.mp3"),
            "/rec/Jazz FM/Band/Band - Song.mp3");
  // A record folder without a trailing slash still gets one, ":" becomes a blank, and an empty
  // artist becomes the placeholder.
  EXPECT_EQ(RecordedTrackFolder("/rec", "Jazz: FM", ""), "/rec/Jazz  FM/_Unknown Artist_/");
  // Names that are only dots fall back to placeholders so they cannot climb out of the record
  // folder.
  EXPECT_EQ(RecordedTrackFolder(rec, "..", "."), "/rec/_Unknown Station_/_Unknown Artist_/");
  EXPECT_EQ(RecordedTrackFolder(rec, "", "/.."), "/rec/_Unknown Station_/_Unknown Artist_/");
  // 30 characters are cut to 25 before the unsafe ones are replaced.
  EXPECT_EQ(RecordedTrackFolder(rec, "S", "ABCDEFGHIJKLMNOPQRSTUVWX/Z1234"), "/rec/S/ABCDEFGHIJKLMNOPQRSTUVWX/");
  // A character outside the basic plane is never split.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB5");
  // Cutting 27 UTF-16 units at 25 would split the emoji's pair, so it is kept whole (26 units) and
  // only "b" is dropped.
  EXPECT_EQ(RecordedTrackFolder(rec, QString(24, 'a') + emoji + "b", "A"), "/rec/" + QString(24, 'a') + emoji + "/A/");
}

TEST(RecordPathTest, CopyMakesTheFoldersOrSaysWhyItCouldNot) {
  const QString root = qEnvironmentVariable("TOLVARINE_TEST_TMP") + "/record-copy";
  // Clearing a previous run's files keeps the existence check below from passing on an old copy.
  QDir(root).removeRecursively();
  QDir().mkpath(root + "/cache");
  QFile source(root + "/cache/track.mp3");
  ASSERT_TRUE(source.open(QIODevice::WriteOnly));
  source.write("data");
  source.close();
  // The station and artist folders do not exist yet; the copy creates them and returns the new
  // path.
  EXPECT_EQ(CopyToRecordFolder(root + "/rec/", "Station", "Artist", source.fileName()),
            root + "/rec/Station/Artist/track.mp3");
  EXPECT_TRUE(QFile::exists(root + "/rec/Station/Artist/track.mp3"));
  // A missing source file is reported by throwing ProgramError.
  EXPECT_THROW(CopyToRecordFolder(root + "/rec/", "Station", "Artist", root + "/cache/missing.mp3"), ProgramError);
}

}  // namespace
}  // namespace player
