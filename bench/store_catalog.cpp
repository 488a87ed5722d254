// Station search and the station list of one sub-genre over a catalog of
// 200,000 stations, timed per call and compared with the sqlite3 command line
// running the same SELECT on the same file in the same run.
#include "store/database/db_link.h"
#include "store/options/class_options.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr int kGenres = 20;
constexpr int kSubGenresPerGenre = 10;
constexpr int kStations = 200000;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration elapsed) { return std::chrono::duration<double, std::milli>(elapsed).count(); }

// Best of three rounds of `calls` calls, per call in ms.
double TimePerCall(int calls, const std::function<void()>& call) {
  double best = 1e300;
  for (int round = 0; round < 3; ++round) {
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) call();
    best = std::min(best, Milliseconds(Clock::now() - start) / calls);
  }
  return best;
}

// The command line running `statement` `count` times in one process, best of three, in ms.
double CommandLineRun(const QString& database, const QString& statement, int count, const QString& folder) {
  const QString script = folder + "/script.sql";
  QFile file(script);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return -1;
  for (int i = 0; i < count; ++i) file.write((statement + ";\n").toUtf8());
  file.close();
  double best = 1e300;
  for (int round = 0; round < 3; ++round) {
    QProcess sqlite;
    sqlite.setStandardInputFile(script);
    sqlite.setStandardOutputFile(QProcess::nullDevice());
    const auto start = Clock::now();
    sqlite.start("sqlite3", {"-batch", database});
    if (!sqlite.waitForFinished(-1) || sqlite.exitCode() != 0) return -1;
    best = std::min(best, Milliseconds(Clock::now() - start));
  }
  return best;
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

void Report(const char* what, double ours, double reference) {
  std::printf("%-16s store %.3f ms/call, sqlite3 %.3f ms/query, ratio %.2f\n", what, ours, reference,
              reference > 0 ? ours / reference : 0.0);
}

}  // namespace

int main() {
  QTemporaryDir folder;
  if (!folder.isValid()) return 1;
  qputenv("XDG_DATA_HOME", (folder.path() + "/data").toUtf8());
  qputenv("HOME", folder.path().toUtf8());
  qputenv("TMP", folder.path().toUtf8());
  qputenv("USERNAME", "bench");
  QDir().mkpath(folder.path() + "/data/Tolvarine/Database");

  try {
    classOptions options;
    const QString database = classOptions::DatabasePath();
    FillCatalog(database);
    std::printf("catalog: %d stations in %d sub-genres\n", options.NumConfiguredStations(),
                kGenres * kSubGenresPerGenre);

    RecordSet found;
    const double search = TimePerCall(20, [&] { options.SearchStations("rock radio 1", found); });
    const double searchReference = CommandLinePerQuery(
        database,
        "SELECT DISTINCT StationName, GenreName || ' ' || SubGenreName AS Genre, Bitrate "
        "FROM Stations, SubGenres S, Genres G WHERE Stations.SubGenreID = S.SubGenreID AND S.GenreID = G.GenreID "
        "AND StationName LIKE '%rock radio 1%' ORDER BY StationName",
        20, folder.path());
    Report("SearchStations", search, searchReference);

    QStringList names;
    QList<qint32> bitrates;
    const double stations = TimePerCall(50, [&] { options.GetStations("Genre 7", "Sub 3", names, bitrates); });
    const double stationsReference = CommandLinePerQuery(
        database,
        "SELECT StationName, Bitrate FROM Stations, SubGenres S, Genres G WHERE Stations.SubGenreID = S.SubGenreID "
        "AND S.GenreID = G.GenreID AND G.GenreName = 'Genre 7' AND S.SubGenreName = 'Sub 3' ORDER BY StationName",
        50, folder.path());
    Report("GetStations", stations, stationsReference);
    std::printf("(%d search rows, %lld stations in the sub-genre)\n", found.UpperBound(),
                static_cast<long long>(names.size() - 1));
  } catch (const StoreError& error) {
    std::fprintf(stderr, "store error: %s\n", error.what());
    return 1;
  }
  return 0;
}
