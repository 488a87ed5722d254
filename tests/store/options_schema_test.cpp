#include "store_fixture.h"

#include <QFileInfo>

namespace {

// Every table with its columns, declared types and key, in creation order.
const char* const kSchema =
    "Options:OptionID INTEGER key,MaxHistoryStations INTEGER,MaxRewindSpaceMB INTEGER,OutputFormat INTEGER,"
    "ArtistRestrictionType INTEGER,WorkingDirectory TEXT,MusicDirectory TEXT;"
    "Settings:SettingID INTEGER key,RecordMode INTEGER,CurrentVolumeLevel INTEGER,ScreenPosition TEXT;"
    "StationInfo:StationInfoID INTEGER key,LastRefreshDate TEXT,MaxBroadcastingRate INTEGER;"
    "StationHistory:StationHistoryID INTEGER key,StationIndex INTEGER,StationName TEXT,Bitrate INTEGER;"
    "StationFavorites:StationFavoriteID INTEGER key,StationName TEXT,Bitrate INTEGER,PresetNumber INTEGER;"
    "RestrictionArtists:RestrictionArtistID INTEGER key,ArtistName TEXT;"
    "RewindCache:RewindCacheID INTEGER key,FilePath TEXT,CacheTime TEXT,Artist TEXT,Track TEXT,Genre TEXT,"
    "StationName TEXT,StationWebAddress TEXT,DurationSec INTEGER,Bitrate INTEGER,FileSizeBytes INTEGER;"
    "Genres:GenreID INTEGER key,GenreName TEXT;"
    "SubGenres:SubGenreID INTEGER key,GenreID INTEGER,SubGenreName TEXT;"
    "Stations:StationID INTEGER key,SubGenreID INTEGER,StationName TEXT,Bitrate INTEGER";

class SchemaTest : public StoreTest {
 protected:
  QString Schema() {
    RecordSet rows = Rows(
        "SELECT m.name, p.name || ' ' || p.type || CASE p.pk WHEN 1 THEN ' key' ELSE '' END "
        "FROM sqlite_master m, pragma_table_info(m.name) p WHERE m.type = 'table' ORDER BY m.rowid, p.cid");
    QStringList tables;
    QString current;
    for (int r = 1; r <= rows.UpperBound(); ++r) {
      const QString table = ToText(rows.At(r, 0));
      if (table != current) tables << table + ':';
      else tables.last() += ',';
      tables.last() += ToText(rows.At(r, 1));
      current = table;
    }
    return tables.join(';');
  }
  QString SingleRowTables() {
    return Table("SELECT count(*) FROM Options") + "/" + Table("SELECT count(*) FROM Settings") + "/" +
           Table("SELECT count(*) FROM StationInfo");
  }
  QString Dump() {
    return Table("SELECT * FROM Options") + "#" + Table("SELECT * FROM Settings") + "#" +
           Table("SELECT * FROM StationInfo");
  }
};

}  // namespace

TEST_F(SchemaTest, FreshFileGetsEveryTableAndTheDefaults) {
  QDir().mkpath(root + "/home/Music");
  classOptions options;
  EXPECT_EQ(Schema(), kSchema);
  EXPECT_EQ(SingleRowTables(), "0/0/0");

  options.SetDefaults();
  const QString working = qEnvironmentVariable("XDG_DATA_HOME") + "/Tolvarine/";
  const QString record = root + "/home/Music/Tolvarine Music/";
  EXPECT_EQ(Table("SELECT MaxHistoryStations, MaxRewindSpaceMB, OutputFormat, ArtistRestrictionType, "
                  "WorkingDirectory, MusicDirectory FROM Options"),
            "2|20|1|0|" + working + "|" + record);
  EXPECT_EQ(Table("SELECT RecordMode, CurrentVolumeLevel, ScreenPosition IS NULL FROM Settings"), "0|40|1");
  EXPECT_EQ(Table("SELECT LastRefreshDate, MaxBroadcastingRate FROM StationInfo"), "2004-01-01 12:00:00|0");
  EXPECT_TRUE(QFileInfo(working + "RewindCache").isDir());
  EXPECT_TRUE(QFileInfo(record).isDir());
}

TEST_F(SchemaTest, SecondStartKeepsEverythingTheUserChose) {
  {
    classOptions first;
    first.SetDefaults();
    first.SetVolume(75);
    first.SetWorkingDirectory(root + "/elsewhere");
    first.SetMaxBroadcastingRate(56);
  }
  const QString before = Dump();
  classOptions second;
  second.SetDefaults();
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(Schema(), kSchema);
  EXPECT_EQ(second.Volume(), 75);
}

TEST_F(SchemaTest, OnlyEmptySingleRowTablesGetDefaults) {
  classOptions options;
  // Options filled, Settings empty: neither gets a row. StationInfo empty: it gets its row.
  Exec("INSERT INTO Options (MaxHistoryStations) VALUES (5)");
  options.SetDefaults();
  EXPECT_EQ(SingleRowTables(), "1/0/1");
  EXPECT_EQ(Table("SELECT MaxHistoryStations FROM Options"), "5");
}

TEST_F(SchemaTest, RecordFolderFallsBackToDocumentsThenTemp) {
  struct Case {
    bool music;
    bool documents;
    const char* expected;  // below the test's folder
  } cases[] = {
      {true, true, "/home/Music/Tolvarine Music/"},
      {false, true, "/home/Documents/My Music/Tolvarine Music/"},
      {false, false, "/tmp/Tolvarine Music/"},
  };
  for (const Case& c : cases) {
    QDir(root + "/home").removeRecursively();
    QFile::remove(classOptions::DatabasePath());
    if (c.music) QDir().mkpath(root + "/home/Music");
    if (c.documents) QDir().mkpath(root + "/home/Documents");
    classOptions options;
    options.SetDefaults();
    EXPECT_EQ(options.RecordDirectory(), root + c.expected);
    EXPECT_TRUE(QFileInfo(root + c.expected).isDir()) << c.expected;
  }
}

TEST_F(SchemaTest, ExistingTablesAreNeverAlteredAndAFailedMemberLeavesNothing) {
  Exec("CREATE TABLE Options (Foo TEXT)");
  classOptions options;
  EXPECT_EQ(Table("SELECT sql FROM sqlite_master WHERE name = 'Options'"), "CREATE TABLE Options (Foo TEXT)");
  // The defaults cannot go into that table: the whole member is undone, StationInfo included.
  EXPECT_TRUE(FailureOf([&] { options.SetDefaults(); })
                  .startsWith("table Options has no column named MaxHistoryStations\n\nINSERT INTO"));
  EXPECT_EQ(Table("SELECT count(*) FROM StationInfo"), "0");
  EXPECT_NO_THROW(options.SetVolume(10));  // no transaction was left open
}

TEST_F(SchemaTest, TwoObjectsShareTheFile) {
  classOptions first;
  classOptions second;
  first.SetDefaults();
  second.SetDefaults();
  EXPECT_EQ(Schema(), kSchema);
  EXPECT_EQ(SingleRowTables(), "1/1/1");
  first.SetVolume(12);
  EXPECT_EQ(second.Volume(), 12);
}

TEST_F(SchemaTest, TheUserNameCannotLeadTheFileElsewhere) {
  const QString folder = shell::UserDataFolder() + "Database";
  struct Case {
    const char* user;
    const char* file;
  } cases[] = {{"tester", "Tolvarine_tester.db"},
               {"../../x/y", "Tolvarine_.. .. x y.db"},
               {"..", "Tolvarine_common.db"},
               {"   ", "Tolvarine_common.db"}};
  qunsetenv("USER");
  qunsetenv("LOGNAME");
  for (const Case& c : cases) {
    qputenv("USERNAME", c.user);
    EXPECT_EQ(classOptions::DatabasePath(), folder + "/" + c.file);
  }
}

TEST_F(SchemaTest, AMissingDatabaseFolderIsReported) {
  QDir(shell::UserDataFolder() + "Database").removeRecursively();
  EXPECT_TRUE(FailureOf([] { classOptions options; })
                  .startsWith("Unable to connect to database: " + classOptions::DatabasePath() + "\n\n"));
}
