/*
 * Checks single settings read and written through classOptions members, against what the fixture's
 * second connection sees in the tables. SettingsTest builds a fresh object per test without
 * calling SetDefaults. The first tests can therefore see getters and setters on missing rows and
 * NULL columns, while later tests call SetDefaults or insert rows themselves.
 */
#include "store_fixture.h"

namespace {

class SettingsTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    options = std::make_unique<classOptions>();
  }
  std::unique_ptr<classOptions> options;
};

}  // namespace

TEST_F(SettingsTest, MissingRowsReadAsFallbacksAndWritesChangeNothing) {
  const QString temp = root + "/tmp/";
  // With no rows at all each getter returns its fallback; both folders fall back to the TMP folder
  // the fixture sets, with a final slash.
  EXPECT_EQ(options->Volume(), 40);
  EXPECT_FALSE(options->RecordMode());
  EXPECT_EQ(options->ScreenPosition(), "");
  EXPECT_EQ(options->MaxRewindSpace(), 20);
  EXPECT_EQ(options->OutputFormat(), 1);
  EXPECT_EQ(options->NumHistoryStations(), 0);
  EXPECT_EQ(options->WorkingDirectory(), temp);
  EXPECT_EQ(options->RecordDirectory(), temp);
  EXPECT_EQ(options->LastMenuRefreshDate(), "");
  EXPECT_EQ(options->MaxBroadcastingRate(), 0);
  EXPECT_EQ(options->NumConfiguredStations(), 0);

  // A setter on an empty table stores nothing, so the fallbacks still read back afterwards.
  options->SetVolume(70);
  options->SetWorkingDirectory("/somewhere");
  EXPECT_EQ(options->Volume(), 40);
  EXPECT_EQ(options->WorkingDirectory(), temp);
}

TEST_F(SettingsTest, WrittenValuesReadBack) {
  options->SetDefaults();
  options->SetVolume(55);
  options->SetRecordMode(true);
  // The blanks around the screen position are gone when it is read back.
  options->SetScreenPosition("  1500:-300  ");
  options->SetMaxRewindSpace(0);
  options->SetWorkingDirectory("/data/work");
  options->SetRecordDirectory("/data/music/");
  options->SetOutputFormat(2);
  options->SetMaxBroadcastingRate(128);
  EXPECT_EQ(options->Volume(), 55);
  EXPECT_TRUE(options->RecordMode());
  EXPECT_EQ(options->ScreenPosition(), "1500:-300");
  EXPECT_EQ(options->MaxRewindSpace(), 0);
  EXPECT_EQ(options->OutputFormat(), 2);
  EXPECT_EQ(options->MaxBroadcastingRate(), 128);
  // The date comes from SetDefaults; none of the setters above touched it.
  EXPECT_EQ(options->LastMenuRefreshDate(), "2004-01-01 12:00:00");
  // Folders are stored as written and read with a final slash.
  EXPECT_EQ(Table("SELECT WorkingDirectory, MusicDirectory FROM Options"), "/data/work|/data/music/");
  EXPECT_EQ(options->WorkingDirectory(), "/data/work/");
  EXPECT_EQ(options->RecordDirectory(), "/data/music/");
  options->SetRecordMode(false);
  EXPECT_FALSE(options->RecordMode());
}

TEST_F(SettingsTest, NullColumnsKeepSomeFallbacksAndConvertOthers) {
  // Rows holding only their key leave every other column NULL. Volume, rewind space and screen
  // position still give their fallbacks, while output format reads as 0 and the folders and date
  // as empty.
  Exec("INSERT INTO Options (OptionID) VALUES (1)");
  Exec("INSERT INTO Settings (SettingID) VALUES (1)");
  Exec("INSERT INTO StationInfo (StationInfoID) VALUES (1)");
  EXPECT_EQ(options->Volume(), 40);
  EXPECT_EQ(options->MaxRewindSpace(), 20);
  EXPECT_EQ(options->ScreenPosition(), "");
  EXPECT_EQ(options->OutputFormat(), 0);
  EXPECT_EQ(options->WorkingDirectory(), "");
  EXPECT_EQ(options->RecordDirectory(), "");
  EXPECT_EQ(options->LastMenuRefreshDate(), "");
}

TEST_F(SettingsTest, RecordModeIsOnOnlyForOne) {
  options->SetDefaults();
  // Only a stored 1 turns record mode on; 0, 2, -1 and NULL all read as off.
  const std::pair<const char*, bool> cases[] = {{"1", true}, {"0", false}, {"2", false}, {"-1", false}, {"NULL", false}};
  for (const auto& [stored, on] : cases) {
    Exec(QString("UPDATE Settings SET RecordMode = ") + stored);
    EXPECT_EQ(options->RecordMode(), on) << stored;
  }
}

TEST_F(SettingsTest, ShorterRecentListDropsTheOldestEntries) {
  options->SetDefaults();
  // Five entries with indexes 1 to 5; shrinking the length to 3 keeps S1 to S3 and deletes the
  // rest, and a length of 0 empties the table.
  for (int i = 1; i <= 5; ++i)
    Exec(QString("INSERT INTO StationHistory (StationIndex, StationName, Bitrate) VALUES (%1, 'S%1', 64)").arg(i));
  options->SetNumHistoryStations(3);
  EXPECT_EQ(options->NumHistoryStations(), 3);
  EXPECT_EQ(Table("SELECT StationName FROM StationHistory ORDER BY StationIndex"), "S1;S2;S3");
  options->SetNumHistoryStations(0);
  EXPECT_EQ(Scalar("SELECT count(*) FROM StationHistory"), "0");
}

TEST_F(SettingsTest, ConfiguredStationsCountNameAndBitrateOnce) {
  // Four rows hold three distinct name and bitrate pairs: Jazz One at 128 under two sub-genres
  // counts once, and Jazz One at 64 counts on its own.
  for (const char* row : {"(1, 'Jazz One', 128)", "(2, 'Jazz One', 128)", "(1, 'Jazz One', 64)", "(3, 'Blues', 32)"})
    Exec(QString("INSERT INTO Stations (SubGenreID, StationName, Bitrate) VALUES ") + row);
  EXPECT_EQ(options->NumConfiguredStations(), 3);
}

TEST_F(SettingsTest, AStoredValueThatIsNoNumberFailsTheRead) {
  options->SetDefaults();
  Exec("UPDATE Settings SET CurrentVolumeLevel = 'loud'");
  Exec("UPDATE Options SET OutputFormat = 70000");
  // Text in a numeric column fails the read with "Type mismatch", and 70000 in OutputFormat fails
  // it with "Overflow".
  EXPECT_EQ(FailureOf([&] { options->Volume(); }), "Type mismatch");
  EXPECT_EQ(FailureOf([&] { options->OutputFormat(); }), "Overflow");
  // The failed reads left no transaction behind.
  options->SetVolume(30);
  EXPECT_EQ(options->Volume(), 30);
}
