/*
 * Checks that classOptions creates the store's tables and the Stations index on a fresh file. The
 * three single-row tables get defaults only when empty, and existing tables are left untouched.
 * SchemaTest reads the schema through the fixture's second connection and flattens it to one
 * string compared with kSchema. Any added, renamed or reordered column therefore fails the
 * comparison. Other tests cover the record folder, the database file name built from the user
 * name, and failures raised as StoreError.
 */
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
    // Each row pairs a table with one of its columns rendered as "name type", plus " key" when pk
    // is 1; ordering by rowid and cid keeps table and column creation order.
    RecordSet rows = Rows(
        "SELECT m.name, p.name || ' ' || p.type || CASE p.pk WHEN 1 THEN ' key' ELSE '' END "
        "FROM sqlite_master m, pragma_table_info(m.name) p WHERE m.type = 'table' ORDER BY m.rowid, p.cid");
    QStringList tables;
    QString current;
    for (int r = 1; r <= rows.UpperBound(); ++r) {
      const QString table = ToText(rows.At(r, 0));
      // A new table name opens a "Table:" entry and later columns of the same table follow a
      // comma. For example, (Genres, GenreID INTEGER key) then (Genres, GenreName TEXT) give
      // "Genres:GenreID INTEGER key,GenreName TEXT".
      if (table != current) tables << table + ':';
      else tables.last() += ',';
      tables.last() += ToText(rows.At(r, 1));
      current = table;
    }
    return tables.join(';');
  }
  // Row counts as "Options/Settings/StationInfo"; each should be 0 before SetDefaults and 1 after.
  QString SingleRowTables() {
    return Table("SELECT count(*) FROM Options") + "/" + Table("SELECT count(*) FROM Settings") + "/" +
           Table("SELECT count(*) FROM StationInfo");
  }
  // Every column of the three single-row tables, compared before and after a second start to see
  // that no stored value changed.
  QString Dump() {
    return Table("SELECT * FROM Options") + "#" + Table("SELECT * FROM Settings") + "#" +
           Table("SELECT * FROM StationInfo");
  }
};

}  // namespace

TEST_F(SchemaTest, FreshFileGetsEveryTableAndTheDefaults) {
  QDir().mkpath(root + "/home/Music");
  // Construction alone makes the tables but no rows; the defaults come only from SetDefaults.
  classOptions options;
  EXPECT_EQ(Schema(), kSchema);
  EXPECT_EQ(SingleRowTables(), "0/0/0");

  options.SetDefaults();
  // The working folder defaults to Tolvarine/ under XDG_DATA_HOME with a RewindCache folder inside
  // it, and the record folder to "Tolvarine Music" under the Music folder made above; both must
  // exist afterwards.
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

// The station list of a sub-genre is read through an index on the
// sub-genre, not by a walk over the whole catalog; a file made before the
// index existed gets it at its next start.
TEST_F(SchemaTest, StationsAreIndexedBySubGenreAlsoInAnOlderFile) {
  // Lists the columns of every index on Stations; it must be exactly SubGenreID.
  const auto indexedColumns = [&] {
    return Table("SELECT i.name FROM pragma_index_list('Stations') l, pragma_index_info(l.name) i");
  };
  {
    classOptions first;
    EXPECT_EQ(indexedColumns(), "SubGenreID");
  }
  // The index is found by its table rather than by name and then dropped, to imitate a file made
  // before the index existed.
  const QString index = Table("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Stations'");
  Exec("DROP INDEX " + index);
  ASSERT_EQ(indexedColumns(), "");

  classOptions second;
  EXPECT_EQ(indexedColumns(), "SubGenreID");
  EXPECT_EQ(Schema(), kSchema);
  // SQLite's query plan must name the index for Stations when a genre and sub-genre pick the
  // stations.
  EXPECT_TRUE(Table("EXPLAIN QUERY PLAN SELECT StationName, Bitrate FROM Stations, SubGenres S, Genres G "
                    "WHERE Stations.SubGenreID = S.SubGenreID AND S.GenreID = G.GenreID "
                    "AND G.GenreName = 'Jazz' AND S.SubGenreName = 'Smooth'")
                  .contains("Stations USING INDEX"));
}

TEST_F(SchemaTest, SecondStartKeepsEverythingTheUserChose) {
  {
    classOptions first;
    first.SetDefaults();
    first.SetVolume(75);
    first.SetWorkingDirectory(root + "/elsewhere");
    first.SetMaxBroadcastingRate(56);
  }
  // This dump holds the values the first object chose; the second object's SetDefaults must not
  // overwrite volume 75, the working folder or rate 56.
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
  // The stored 5 survives, so no default row replaced or joined the existing one.
  EXPECT_EQ(Table("SELECT MaxHistoryStations FROM Options"), "5");
}

// The record folder goes into the music folder where the desktop puts it,
// made when the account has none yet; never into the temporary folder,
// which is emptied at reboot.
TEST_F(SchemaTest, RecordFolderIsMadeInTheMusicFolderEvenWhenThatIsMissing) {
  const QString userDirs = qEnvironmentVariable("XDG_CONFIG_HOME") + "/user-dirs.dirs";
  struct Case {
    const char* what;
    const char* userDirs;  // null: the file is missing
    bool musicExists;
    const char* expected;  // below the test's folder
  } cases[] = {
      {"music folder there", nullptr, true, "/home/Music/Tolvarine Music/"},
      {"no music or documents folder", nullptr, false, "/home/Music/Tolvarine Music/"},
      {"a music folder of the user's choice", "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n", false,
       "/home/Tunes/Tolvarine Music/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with an empty home, no database file and no user-dirs file, so nothing from
    // the previous case can supply the folder or the stored path.
    QDir(root + "/home").removeRecursively();
    QDir().mkpath(root + "/home");
    QFile::remove(classOptions::DatabasePath());
    QFile::remove(userDirs);
    // In the third case the user-dirs file points the music folder at $HOME/Tunes, which does not
    // exist, and the record folder must still be made under it.
    if (c.userDirs) {
      QDir().mkpath(QFileInfo(userDirs).absolutePath());
      QFile file(userDirs);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.userDirs);
    }
    if (c.musicExists) QDir().mkpath(root + "/home/Music");
    classOptions options;
    options.SetDefaults();
    EXPECT_EQ(options.RecordDirectory(), root + c.expected);
    EXPECT_TRUE(QFileInfo(root + c.expected).isDir()) << c.expected;
  }
  QFile::remove(userDirs);
}

TEST_F(SchemaTest, ExistingTablesAreNeverAlteredAndAFailedMemberLeavesNothing) {
  // A table made beforehand with an unrelated column keeps its definition; creation does not alter
  // tables that exist.
  Exec("CREATE TABLE Options (Foo TEXT)");
  classOptions options;
  EXPECT_EQ(Table("SELECT sql FROM sqlite_master WHERE name = 'Options'"), "CREATE TABLE Options (Foo TEXT)");
  // The defaults cannot go into that table: the whole member is undone, StationInfo included.
  EXPECT_TRUE(FailureOf([&] { options.SetDefaults(); })
                  .startsWith("table Options has no column named MaxHistoryStations\n\nINSERT INTO"));
  // StationInfo stays empty although its defaults would fit, showing the whole SetDefaults was
  // rolled back.
  EXPECT_EQ(Table("SELECT count(*) FROM StationInfo"), "0");
  EXPECT_NO_THROW(options.SetVolume(10));  // no transaction was left open
}

TEST_F(SchemaTest, TwoObjectsShareTheFile) {
  // Both objects use one file: the second SetDefaults finds the rows the first made and adds none,
  // and a write through one object is read through the other.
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
  // The file is "Tolvarine_" plus the user name cleaned as the cases show. Separators become
  // spaces, and a name that cleans to dots or to nothing becomes "common".
  const QString folder = shell::UserDataFolder() + "Database";
  struct Case {
    const char* user;
    const char* file;
  } cases[] = {{"tester", "Tolvarine_tester.db"},
               {"../../x/y", "Tolvarine_.. .. x y.db"},
               {"..", "Tolvarine_common.db"},
               {"   ", "Tolvarine_common.db"}};
  // USER and LOGNAME are cleared so that only USERNAME is left to supply the name in each case.
  qunsetenv("USER");
  qunsetenv("LOGNAME");
  for (const Case& c : cases) {
    qputenv("USERNAME", c.user);
    EXPECT_EQ(classOptions::DatabasePath(), folder + "/" + c.file);
  }
}

TEST_F(SchemaTest, AMissingDatabaseFolderIsReported) {
  QDir(shell::UserDataFolder() + "Database").removeRecursively();
  // With the Database folder gone, construction raises a failure whose text starts with the file
  // path and a blank line.
  EXPECT_TRUE(FailureOf([] { classOptions options; })
                  .startsWith("Unable to connect to database: " + classOptions::DatabasePath() + "\n\n"));
}
