// Where the database lies, the tables (and the index) it must have, and the
// default rows and folders of a new installation.
#include "platform/shell/shell.h"
#include "store/files/file_helpers.h"
#include "store/options/class_options.h"
#include "store/options/member_transaction.h"

#include <array>

namespace {

// One column as the pair of texts that CreateStatement joins with a space, so `type` may also
// carry constraints such as "INTEGER PRIMARY KEY".
struct Column {
  const char* name;
  const char* type;
};

// A table's name and its columns in creation order; the first column is the table's INTEGER
// PRIMARY KEY.
struct Table {
  const char* name;
  std::initializer_list<Column> columns;
};

// In the order in which they are created.
const std::array<Table, 10>& Tables() {
  // Built once on first use. The first column of each table is an INTEGER PRIMARY KEY, so SQLite
  // fills it in itself, and the INSERT statements below and in the other members never name it.
  static const std::array<Table, 10> tables = {{
      {"Options",
       {{"OptionID", "INTEGER PRIMARY KEY"},
        {"MaxHistoryStations", "INTEGER"},
        {"MaxRewindSpaceMB", "INTEGER"},
        {"OutputFormat", "INTEGER"},
        {"ArtistRestrictionType", "INTEGER"},
        {"WorkingDirectory", "TEXT"},
        {"MusicDirectory", "TEXT"}}},
      {"Settings",
       {{"SettingID", "INTEGER PRIMARY KEY"},
        {"RecordMode", "INTEGER"},
        {"CurrentVolumeLevel", "INTEGER"},
        {"ScreenPosition", "TEXT"}}},
      {"StationInfo",
       {{"StationInfoID", "INTEGER PRIMARY KEY"}, {"LastRefreshDate", "TEXT"}, {"MaxBroadcastingRate", "INTEGER"}}},
      {"StationHistory",
       {{"StationHistoryID", "INTEGER PRIMARY KEY"},
        {"StationIndex", "INTEGER"},
        {"StationName", "TEXT"},
        {"Bitrate", "INTEGER"}}},
      {"StationFavorites",
       {{"StationFavoriteID", "INTEGER PRIMARY KEY"},
        {"StationName", "TEXT"},
        {"Bitrate", "INTEGER"},
        {"PresetNumber", "INTEGER"}}},
      {"RestrictionArtists", {{"RestrictionArtistID", "INTEGER PRIMARY KEY"}, {"ArtistName", "TEXT"}}},
      {"RewindCache",
       {{"RewindCacheID", "INTEGER PRIMARY KEY"},
        {"FilePath", "TEXT"},
        {"CacheTime", "TEXT"},
        {"Artist", "TEXT"},
        {"Track", "TEXT"},
        {"Genre", "TEXT"},
        {"StationName", "TEXT"},
        {"StationWebAddress", "TEXT"},
        {"DurationSec", "INTEGER"},
        {"Bitrate", "INTEGER"},
        {"FileSizeBytes", "INTEGER"}}},
      {"Genres", {{"GenreID", "INTEGER PRIMARY KEY"}, {"GenreName", "TEXT"}}},
      {"SubGenres", {{"SubGenreID", "INTEGER PRIMARY KEY"}, {"GenreID", "INTEGER"}, {"SubGenreName", "TEXT"}}},
      {"Stations",
       {{"StationID", "INTEGER PRIMARY KEY"},
        {"SubGenreID", "INTEGER"},
        {"StationName", "TEXT"},
        {"Bitrate", "INTEGER"}}},
  }};
  return tables;
}

// Genres, for example, gives "CREATE TABLE Genres (GenreID INTEGER PRIMARY KEY, GenreName TEXT)";
// names and types go in unquoted, exactly as listed.
QString CreateStatement(const Table& table) {
  QStringList columns;
  for (const Column& column : table.columns)
    columns << QString::fromLatin1(column.name) + u' ' + QString::fromLatin1(column.type);
  return QStringLiteral("CREATE TABLE ") + QString::fromLatin1(table.name) + QStringLiteral(" (") +
         columns.join(QStringLiteral(", ")) + u')';
}

// A count query that returns no row counts as an empty table, just as a count of 0 does.
bool HasRows(DBLink& db, const QString& table) {
  const auto count = FirstValue(db, QStringLiteral("SELECT count(*) FROM ") + table);
  return count && ToLong(*count) > 0;
}

// A default folder that cannot be created keeps its path in the settings all the same.
void CreateFolderIfMissing(const QString& path) {
  // A folder that already exists is left alone. CreatePath's false (no root, empty path) is
  // ignored, as is its StoreError; any other exception still escapes.
  if (PathExists(path)) return;
  try {
    CreatePath(path);
  } catch (const StoreError&) {
  }
}

// The first source that gives a path wins: the music folder, then "My Music" under the documents
// folder (made here), then the temporary folder. "Tolvarine Music/" is then added below it, so the
// result always ends in "/", whether or not the folder could be made.
QString DefaultRecordFolder() {
  QString folder = GetSpecialFolderPath(shell::kFolderMyMusic);
  if (folder.isEmpty()) {
    const QString documents = GetSpecialFolderPath(shell::kFolderPersonal);
    if (!documents.isEmpty()) {
      folder = WithFinalSlash(documents) + QStringLiteral("My Music");
      CreateFolderIfMissing(folder);
    }
  }
  if (folder.isEmpty()) folder = shell::TempFolder();
  folder = WithFinalSlash(folder) + QStringLiteral("Tolvarine Music/");
  CreateFolderIfMissing(folder);
  return folder;
}

// The local application-data folder (or the temporary folder) plus "Tolvarine/". Its "RewindCache"
// subfolder is made because TransportCacheFiles expects the cache there, under
// WithFinalSlash(folder) + "RewindCache/".
QString DefaultWorkingFolder() {
  QString folder = GetSpecialFolderPath(shell::kFolderLocalAppData);
  if (folder.isEmpty()) folder = shell::TempFolder();
  folder = WithFinalSlash(folder) + QStringLiteral("Tolvarine/");
  CreateFolderIfMissing(folder + QStringLiteral("RewindCache"));
  return folder;
}

}  // namespace

// If the user ID cleans to nothing or only dots, every such user shares "Tolvarine_common.db".
QString classOptions::DatabasePath() {
  // The user's name becomes part of a file name: it must not lead elsewhere.
  const QString user = MakeSafeFolderName(DBLink::UserID(), QStringLiteral("common"));
  return shell::UserDataFolder() + QStringLiteral("Database/Tolvarine_") + user + QStringLiteral(".db");
}

// The link is shared so that RunInTransaction can hold its own reference. The tables must exist
// before any member runs, so a failure here propagates out of the constructor.
classOptions::classOptions() : m_DB(std::make_shared<DBLink>()) {
  m_DB->ConnectSQLite(DatabasePath());
  CreateMissingTables();
}

classOptions::~classOptions() = default;

// A table counts as present when its name is in sqlite_master. Its columns are not compared, so a
// table of the same name stays as it is.
void classOptions::CreateMissingTables() {
  RunInTransaction(m_DB, [](DBLink& db) {
    for (const Table& table : Tables()) {
      const auto count =
          FirstValue(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '") +
                             QString::fromLatin1(table.name) + u'\'');
      // A missing count row is treated like a count of 0, so the table is created.
      if (!count || ToLong(*count) == 0) db.ExecSQL(CreateStatement(table));
    }
    // A sub-genre's station list reads through this index rather than the
    // whole catalog; a file made before it existed gets it here. A Stations
    // table of some other make is left as it is.
    const auto hasSubGenre = FirstValue(
        db, QStringLiteral("SELECT count(*) FROM pragma_table_info('Stations') WHERE name = 'SubGenreID'"));
    // Creating an index on a missing column would fail and roll back every table created above in
    // this same transaction, so the column is checked first.
    if (hasSubGenre && ToLong(*hasSubGenre) > 0) {
      db.ExecSQL(QStringLiteral("CREATE INDEX IF NOT EXISTS StationsBySubGenre ON Stations (SubGenreID)"));
    }
  });
}

// Options and Settings are seeded together, and only when Options is empty. An empty Settings
// beside a filled Options stays empty, and the setting reads then fall back to their fixed values.
// Defaults: 2 history stations, 20 MB rewind space, output format 1, no artist restriction, volume
// 40, record mode off.
void classOptions::SetDefaults() {
  RunInTransaction(m_DB, [](DBLink& db) {
    if (!HasRows(db, QStringLiteral("Options"))) {
      const QString recordFolder = DefaultRecordFolder();
      const QString workingFolder = DefaultWorkingFolder();
      db.ExecSQL(QStringLiteral("INSERT INTO Options (MaxHistoryStations, MaxRewindSpaceMB, OutputFormat, "
                                "ArtistRestrictionType, WorkingDirectory, MusicDirectory) VALUES (2, 20, 1, 0, ") +
                 DBLink::StringParam(workingFolder) + QStringLiteral(", ") + DBLink::StringParam(recordFolder) +
                 u')');
      db.ExecSQL(QStringLiteral("INSERT INTO Settings (RecordMode, CurrentVolumeLevel) VALUES (0, 40)"));
    }
    if (!HasRows(db, QStringLiteral("StationInfo"))) {
      // StationInfo is checked on its own, so it is seeded even when Options already has its row.
      db.ExecSQL(QStringLiteral("INSERT INTO StationInfo (LastRefreshDate, MaxBroadcastingRate) VALUES (") +
                 DBLink::DateParam(ToDate(QStringLiteral("2004-01-01 12:00:00"))) + QStringLiteral(", 0)"));
    }
  });
}
