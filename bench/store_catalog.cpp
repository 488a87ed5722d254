// Station search and the station list of one sub-genre over a catalog of
// 200,000 stations, timed per call and compared with the SQLite C library
// running the same SELECT on the same file in the same process (prepared,
// stepped, each row's values collected as texts), both by wall clock on this
// thread, in alternated pairs of rounds.
#include "bench/bench_measure.h"
#include "bench/bench_store_home.h"
#include "bench/store_sqlite_reference.h"
#include "store/database/db_link.h"
#include "store/options/class_options.h"

#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kGenres = 20;
constexpr int kSubGenresPerGenre = 10;
constexpr int kStations = 200000;
constexpr int kPairs = 9;
// The store's own work around the query (its transaction, the result table,
// the copies into lists) adds at most half as much again.
constexpr double kGoal = 1.5;

using Clock = std::chrono::steady_clock;

// One round of `calls` calls, per call in ms; -1 when a call failed.
double TimePerCall(int calls, const std::function<bool()>& call) {
  const auto start = Clock::now();
  for (int i = 0; i < calls; ++i)
    if (!call()) return -1;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / calls;
}

void FillCatalog(const QString& database) {
  DBLink db;
  db.ConnectSQLite(database);
  db.BeginTrans();
  for (int g = 1; g <= kGenres; ++g) {
    db.ExecSQL(QString("INSERT INTO Genres (GenreID, GenreName) VALUES (%1, 'Genre %1')").arg(g));
    for (int s = 1; s <= kSubGenresPerGenre; ++s) {
      db.ExecSQL(QString("INSERT INTO SubGenres (SubGenreID, GenreID, SubGenreName) VALUES (%1, %2, 'Sub %3')")
                     .arg(g * 100 + s)
                     .arg(g)
                     .arg(s));
    }
  }
  const char* words[] = {"Rock", "Jazz", "Talk", "Blues", "Dance", "News", "Folk", "Metal"};
  const int bitrates[] = {24, 32, 56, 64, 128};
  for (int i = 0; i < kStations; ++i) {
    const int subGenre = (i % kGenres + 1) * 100 + (i / kGenres) % kSubGenresPerGenre + 1;
    db.ExecSQL(QString("INSERT INTO Stations (SubGenreID, StationName, Bitrate) VALUES (%1, '%2 Radio %3', %4)")
                   .arg(subGenre)
                   .arg(words[i % 8])
                   .arg(i)
                   .arg(bitrates[i % 5]));
  }
  db.CommitTrans();
}

// Alternated pairs of rounds: `calls` store calls, and as many runs of the
// store's statement through the library. `storeRows` tells how many rows the
// store's call gave, to check that both sides found the same.
bool Compare(const std::string& what, int calls, const std::function<void()>& call,
             const std::function<int()>& storeRows, bench::PlainSqlite& library, const std::string& statement) {
  bench::PlainSqlite::Rows rows;
  call();
  if (!library.Query(statement, rows) || static_cast<int>(rows.size()) != storeRows()) {
    std::fprintf(stderr, "%s: the library gave %zu rows, the store %d%s%s\n", what.c_str(), rows.size(), storeRows(),
                 library.Failed() ? ": " : "", library.Error().c_str());
    return false;
  }
  const std::vector<bench::Pair> pairs = bench::AlternatedPairs(
      kPairs,
      [&] {
        return TimePerCall(calls, [&] {
          call();
          return true;
        });
      },
      [&] { return TimePerCall(calls, [&] { return library.Query(statement, rows); }); });
  if (bench::AnyFailed(pairs)) {
    std::fprintf(stderr, "%s: the library failed: %s\n", what.c_str(), library.Error().c_str());
    return false;
  }
  const bench::Pair medians = bench::Medians(pairs);
  std::printf("%s: store %.3f ms per call, SQLite library %.3f ms per query, %zu rows (medians)\n", what.c_str(),
              medians.ours, medians.reference, rows.size());
  bench::PrintRatios(what + ", time per call", "SQLite C library running the same query in the same process",
                     bench::Ratios(pairs), kGoal);
  return true;
}

}  // namespace

int main() {
  QTemporaryDir folder;
  if (!folder.isValid()) return 1;
  bench::UseStoreHome(folder.path());

  try {
    classOptions options;
    const QString database = classOptions::DatabasePath();
    FillCatalog(database);
    std::printf("catalog: %d stations in %d sub-genres\n", options.NumConfiguredStations(),
                kGenres * kSubGenresPerGenre);

    bench::PlainSqlite library(database.toStdString());
    if (library.Failed()) {
      std::fprintf(stderr, "the library cannot open the catalog: %s\n", library.Error().c_str());
      return 1;
    }

    // The statements are the store's own, as it builds them for these arguments.
    RecordSet found;
    const bool searched = Compare(
        "SearchStations", 20, [&] { options.SearchStations("rock radio 1", found); },
        [&] { return found.UpperBound(); }, library,
        "SELECT DISTINCT StationName, GenreName || ' ' || SubGenreName AS Genre, Bitrate "
        "FROM Stations, SubGenres S, Genres G WHERE Stations.SubGenreID = S.SubGenreID AND S.GenreID = G.GenreID "
        "AND StationName LIKE '%rock radio 1%' ORDER BY StationName");
    QStringList names;
    QList<qint32> bitrates;
    const bool listed = Compare(
        "GetStations", 50, [&] { options.GetStations("Genre 7", "Sub 3", names, bitrates); },
        [&] { return static_cast<int>(names.size()) - 1; }, library,
        "SELECT StationName, Bitrate FROM Stations, SubGenres S, Genres G WHERE Stations.SubGenreID = S.SubGenreID "
        "AND S.GenreID = G.GenreID AND G.GenreName = 'Genre 7' AND S.SubGenreName = 'Sub 3' ORDER BY StationName");
    if (!searched || !listed) return 1;
  } catch (const StoreError& error) {
    std::fprintf(stderr, "store error: %s\n", error.what());
    return 1;
  }
  return 0;
}
