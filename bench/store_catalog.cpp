// Station search and the station list of one sub-genre over a catalog of
// 200,000 stations, timed per call and compared with the sqlite3 command line
// running the same SELECT on the same file, in alternating rounds of the same
// run.
#include "bench/bench_measure.h"
#include "bench/bench_store_home.h"
#include "store/database/db_link.h"
#include "store/options/class_options.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kGenres = 20;
constexpr int kSubGenresPerGenre = 10;
constexpr int kStations = 200000;
constexpr int kRounds = 5;
// The store's own work around the query (statement, result table, copies)
// adds at most half as much again.
constexpr double kGoal = 1.5;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration elapsed) { return std::chrono::duration<double, std::milli>(elapsed).count(); }

// One round of `calls` calls, per call in ms.
double TimePerCall(int calls, const std::function<void()>& call) {
  const auto start = Clock::now();
  for (int i = 0; i < calls; ++i) call();
  return Milliseconds(Clock::now() - start) / calls;
}

// The command line running `statement` `count` times in one process, in ms.
double CommandLineRun(const QString& database, const QString& statement, int count, const QString& folder) {
  const QString script = folder + "/script.sql";
  QFile file(script);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return -1;
  for (int i = 0; i < count; ++i) file.write((statement + ";\n").toUtf8());
  file.close();
  QProcess sqlite;
  sqlite.setStandardInputFile(script);
  sqlite.setStandardOutputFile(QProcess::nullDevice());
  const auto start = Clock::now();
  sqlite.start("sqlite3", {"-batch", database});
  if (!sqlite.waitForFinished(-1) || sqlite.exitCode() != 0) return -1;
  return Milliseconds(Clock::now() - start);
}

// Per query, without the cost of starting the program and opening the file.
double CommandLinePerQuery(const QString& database, const QString& statement, int count, const QString& folder) {
  const double full = CommandLineRun(database, statement, count, folder);
  const double empty = CommandLineRun(database, "SELECT 1", 1, folder);
  if (full < 0 || empty < 0) return -1;
  return std::max(full - empty, 1e-6) / count;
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

// Rounds of `calls` store calls and of the same query on the command line, in turn.
bool Compare(const std::string& what, int calls, const std::function<void()>& call, const QString& database,
             const QString& statement, const QString& folder) {
  std::vector<double> ratios, ours, theirs;
  for (int round = 0; round < kRounds; ++round) {
    ours.push_back(TimePerCall(calls, call));
    theirs.push_back(CommandLinePerQuery(database, statement, calls, folder));
    if (theirs.back() < 0) return false;
    ratios.push_back(ours.back() / theirs.back());
  }
  std::sort(ours.begin(), ours.end());
  std::sort(theirs.begin(), theirs.end());
  std::printf("%s: store %.3f ms per call, sqlite3 %.3f ms per query (medians)\n", what.c_str(), ours[kRounds / 2],
              theirs[kRounds / 2]);
  bench::PrintRatios(what + ", time per call", "sqlite3 command line running the same query", ratios, kGoal);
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

    RecordSet found;
    const bool searched = Compare(
        "SearchStations", 20, [&] { options.SearchStations("rock radio 1", found); }, database,
        "SELECT DISTINCT StationName, GenreName || ' ' || SubGenreName AS Genre, Bitrate "
        "FROM Stations, SubGenres S, Genres G WHERE Stations.SubGenreID = S.SubGenreID AND S.GenreID = G.GenreID "
        "AND StationName LIKE '%rock radio 1%' ORDER BY StationName",
        folder.path());
    QStringList names;
    QList<qint32> bitrates;
    const bool listed = Compare(
        "GetStations", 50, [&] { options.GetStations("Genre 7", "Sub 3", names, bitrates); }, database,
        "SELECT StationName, Bitrate FROM Stations, SubGenres S, Genres G WHERE Stations.SubGenreID = S.SubGenreID "
        "AND S.GenreID = G.GenreID AND G.GenreName = 'Genre 7' AND S.SubGenreName = 'Sub 3' ORDER BY StationName",
        folder.path());
    std::printf("(%d search rows, %lld stations in the sub-genre)\n", found.UpperBound(),
                static_cast<long long>(names.size() - 1));
    if (!searched || !listed) {
      std::fprintf(stderr, "the sqlite3 command line failed\n");
      return 1;
    }
  } catch (const StoreError& error) {
    std::fprintf(stderr, "store error: %s\n", error.what());
    return 1;
  }
  return 0;
}
