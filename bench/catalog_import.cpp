// The catalog update import (survey, read, one transaction) of catalogs of
// 20,000 and 200,000 stations in about 300 genres, against the sqlite3 command
// line loading the same rows from a prepared SQL script in one transaction, in
// the same run and in alternating order. Each side runs as a process of its
// own on its own copy of the database, which already holds a catalog of the
// same size; the import's process also reports its peak memory.
//
//   bench_catalog_import              the comparison
//   bench_catalog_import --import FILE DATABASE
//                                     one import; prints "<ms> <peak KiB>"
#include "bench/bench_measure.h"
#include "bench/bench_store_home.h"
#include "store/catalog_import/catalog_import.h"
#include "store/database/db_link.h"
#include "store/options/class_options.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kGenres = 300;
constexpr int kSubGenresPerGenre = 4;
constexpr qint64 kMemoryLimitKiB = 64 * 1024;
constexpr double kTimeGoal = 1.5;
constexpr double kMemoryGoal = 1.0;  // the peak stays under the limit

double Milliseconds(Clock::duration elapsed) { return std::chrono::duration<double, std::milli>(elapsed).count(); }

// VmHWM of this process, in KiB.
qint64 PeakMemoryKiB() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

int RunOneImport(const QString& file, const QString& database) {
  try {
    auto db = std::make_shared<DBLink>();
    db->ConnectSQLite(database);
    const auto start = Clock::now();
    catalog_import::ImportCatalogUpdate(file, db);
    const double elapsed = Milliseconds(Clock::now() - start);
    std::printf("%.3f %lld\n", elapsed, static_cast<long long>(PeakMemoryKiB()));
    return 0;
  } catch (const StoreError& error) {
    std::fprintf(stderr, "import failed: %s\n", error.what());
    return 1;
  }
}

QString GenreName(int g) { return QString("Genre %1").arg(g, 3, 10, QChar('0')); }
QString SubGenreName(int s) { return QString("Style %1").arg(s); }

// A station's placements: one or two genre and sub-genre pairs.
struct Placement {
  int genre, subGenre;
};
std::vector<Placement> PlacementsOf(int station) {
  std::vector<Placement> placements = {{station % kGenres, station / kGenres % kSubGenresPerGenre}};
  if (station % 2 == 0) placements.push_back({(station * 7 + 3) % kGenres, station / 3 % kSubGenresPerGenre});
  return placements;
}
QString StationName(int station) {
  static const char* words[] = {"Rock", "Jazz", "Talk", "Blues", "Dance", "News", "Folk", "Metal"};
  return QString("%1 Radio %2%3").arg(words[station % 8]).arg(station).arg(station % 50 == 0 ? " O'Hara" : "");
}
int Bitrate(int station) {
  static const int bitrates[] = {24, 32, 56, 64, 128};
  return bitrates[station % 5];
}

// The update file and the SQL script that stores the same rows.
bool WriteCatalog(int stations, const QString& updateFile, const QString& script) {
  QFile update(updateFile), sql(script);
  if (!update.open(QIODevice::WriteOnly) || !sql.open(QIODevice::WriteOnly)) return false;
  QTextStream u(&update), s(&sql);
  u << "~::~Begin Date~::~\r\n2006-01-02 03:04:05\r\n~::~End Date~::~\r\n~::~Begin Menu~::~\r\n";
  s << "BEGIN IMMEDIATE TRANSACTION;\nDELETE FROM Genres;\nDELETE FROM SubGenres;\nDELETE FROM Stations;\n"
       "UPDATE StationInfo SET LastRefreshDate = '2006-01-02 03:04:05';\n";
  for (int g = 0; g < kGenres; ++g) {
    u << GenreName(g);
    s << "INSERT INTO Genres (GenreID, GenreName) VALUES (" << g + 1 << ", '" << GenreName(g) << "');\n";
    for (int k = 0; k < kSubGenresPerGenre; ++k) {
      u << "~::~" << SubGenreName(k);
      s << "INSERT INTO SubGenres (SubGenreID, GenreID, SubGenreName) VALUES (" << g * kSubGenresPerGenre + k + 1
        << ", " << g + 1 << ", '" << SubGenreName(k) << "');\n";
    }
    u << "\r\n";
  }
  u << "~::~End Menu~::~\r\n~::~Begin Stations~::~\r\n";
  for (int i = 0; i < stations; ++i) {
    const QString name = StationName(i);
    u << name << "~::~" << Bitrate(i);
    for (const Placement& p : PlacementsOf(i)) {
      u << "~::~" << GenreName(p.genre) << "~::~" << SubGenreName(p.subGenre);
      s << "INSERT INTO Stations (SubGenreID, StationName, Bitrate) VALUES ("
        << p.genre * kSubGenresPerGenre + p.subGenre + 1 << ", " << DBLink::StringParam(name) << ", " << Bitrate(i)
        << ");\n";
    }
    u << "\r\n";
  }
  u << "~::~End Stations~::~\r\n";
  s << "COMMIT;\n";
  return u.status() == QTextStream::Ok && s.status() == QTextStream::Ok;
}

// One import in its own process: elapsed ms and peak KiB, or {-1, -1}.
std::pair<double, qint64> TimeImport(const QString& program, const QString& file, const QString& database) {
  QProcess child;
  child.start(program, {"--import", file, database});
  if (!child.waitForFinished(-1) || child.exitCode() != 0) {
    std::fprintf(stderr, "%s", child.readAllStandardError().constData());
    return {-1, -1};
  }
  const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
  return {values.value(0).toDouble(), values.value(1).toLongLong()};
}

// The command line running the script; its start-up (an empty script) is taken off.
double TimeCommandLine(const QString& database, const QString& script, const QString& emptyScript) {
  auto run = [&](const QString& input) {
    QProcess sqlite;
    sqlite.setStandardInputFile(input);
    sqlite.setStandardOutputFile(QProcess::nullDevice());
    const auto start = Clock::now();
    sqlite.start("sqlite3", {"-batch", "-bail", database});
    if (!sqlite.waitForFinished(-1) || sqlite.exitCode() != 0) return -1.0;
    return Milliseconds(Clock::now() - start);
  };
  const double full = run(script);
  const double empty = run(emptyScript);
  return full < 0 || empty < 0 ? -1.0 : std::max(full - empty, 1e-3);
}

bool CompareCatalog(const QString& program, const QString& folder, int stations, int rounds) {
  const QString update = folder + "/catalog.txt", script = folder + "/catalog.sql", empty = folder + "/empty.sql";
  const QString ours = folder + "/import.db", reference = folder + "/reference.db";
  QFile(empty).open(QIODevice::WriteOnly);
  if (!WriteCatalog(stations, update, script)) return false;
  QFile::remove(ours);
  QFile::remove(reference);
  if (!QFile::copy(classOptions::DatabasePath(), ours) || !QFile::copy(classOptions::DatabasePath(), reference))
    return false;
  // Both copies start with a catalog of the same size; the import deletes the file it read.
  const QString copy = folder + "/menuupdate.txt";
  auto importOnce = [&] {
    QFile::remove(copy);
    QFile::copy(update, copy);
    return TimeImport(program, copy, ours);
  };
  if (importOnce().first < 0 || TimeCommandLine(reference, script, empty) < 0) return false;

  std::vector<double> ratios;
  double oursBest = 1e300, referenceBest = 1e300;
  qint64 peak = 0;
  for (int round = 0; round < rounds; ++round) {
    double mine, theirs;
    if (round % 2 == 0) {
      const auto [ms, kib] = importOnce();
      mine = ms, peak = std::max(peak, kib);
      theirs = TimeCommandLine(reference, script, empty);
    } else {
      theirs = TimeCommandLine(reference, script, empty);
      const auto [ms, kib] = importOnce();
      mine = ms, peak = std::max(peak, kib);
    }
    if (mine < 0 || theirs < 0) return false;
    ratios.push_back(mine / theirs);
    oursBest = std::min(oursBest, mine);
    referenceBest = std::min(referenceBest, theirs);
  }
  std::printf("%d stations (%lld bytes): import best %.0f ms, sqlite3 best %.0f ms; import peak memory %.1f MB\n",
              stations, static_cast<long long>(QFile(update).size()), oursBest, referenceBest, peak / 1024.0);
  const std::string catalog = QLocale(QLocale::English).toString(stations).toStdString() + " stations";
  bench::PrintRatios("catalog import time, " + catalog, "sqlite3 command line loading the same rows", ratios,
                     kTimeGoal);
  if (stations >= 200000) {
    bench::PrintRatios("catalog import peak memory, " + catalog, "a fixed limit of 64 MB",
                       {static_cast<double>(peak) / kMemoryLimitKiB}, kMemoryGoal);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--import") == 0)
    return RunOneImport(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

  QTemporaryDir folder;
  if (!folder.isValid()) return 1;
  bench::UseStoreHome(folder.path());
  try {
    classOptions options;  // a database with every table and the default rows
    options.SetDefaults();
  } catch (const StoreError& error) {
    std::fprintf(stderr, "store error: %s\n", error.what());
    return 1;
  }
  const QString program = QFileInfo("/proc/self/exe").symLinkTarget();
  for (const auto& [stations, rounds] : {std::pair{20000, 7}, std::pair{200000, 5}}) {
    if (!CompareCatalog(program, folder.path(), stations, rounds)) {
      std::fprintf(stderr, "the run with %d stations failed\n", stations);
      return 1;
    }
  }
  return 0;
}
