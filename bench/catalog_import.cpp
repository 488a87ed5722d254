// The catalog update import (survey, read, one transaction) of catalogs of
// 20,000 and 200,000 stations in about 300 genres, against the SQLite C
// library loading the same rows from an SQL script in one transaction (the
// script read, each statement prepared, stepped and finalized), in alternated
// pairs of the same run. Each side runs in a process of its own, this program
// again, on its own copy of the database, which already holds a catalog of the
// same size; each times its work by wall clock from the open database to the
// end of the transaction, and the import's process also reports its peak
// memory.
//
//   bench_catalog_import              the comparison
//   bench_catalog_import --import FILE DATABASE
//                                     one import; prints "<ms> <peak KiB>"
//   bench_catalog_import --load SCRIPT DATABASE
//                                     one load by the library; prints "<ms> <peak KiB>"
#include "bench/bench_measure.h"
#include "bench/bench_store_home.h"
#include "bench/store_sqlite_reference.h"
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

// What a child run hands back: its elapsed time and its peak memory.
void PrintChildRun(Clock::time_point start) {
  std::printf("%.3f %lld\n", Milliseconds(Clock::now() - start), static_cast<long long>(PeakMemoryKiB()));
}

int RunOneImport(const QString& file, const QString& database) {
  try {
    auto db = std::make_shared<DBLink>();
    db->ConnectSQLite(database);
    const auto start = Clock::now();
    catalog_import::ImportCatalogUpdate(file, db);
    PrintChildRun(start);
    return 0;
  } catch (const StoreError& error) {
    std::fprintf(stderr, "import failed: %s\n", error.what());
    return 1;
  }
}

int RunOneLoad(const QString& script, const QString& database) {
  bench::PlainSqlite library(database.toStdString());
  const auto start = Clock::now();
  QFile file(script);
  if (library.Failed() || !file.open(QIODevice::ReadOnly) || !library.RunScript(file.readAll().toStdString())) {
    std::fprintf(stderr, "load failed: %s\n", library.Error().c_str());
    return 1;
  }
  PrintChildRun(start);
  return 0;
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

// One run of this program with `arguments` ("--import" or "--load"): the
// elapsed ms and peak KiB it reports, or {-1, -1}.
std::pair<double, qint64> TimeChild(const QString& program, const QStringList& arguments) {
  QProcess child;
  child.start(program, arguments);
  if (!child.waitForFinished(-1) || child.exitCode() != 0) {
    std::fprintf(stderr, "%s", child.readAllStandardError().constData());
    return {-1, -1};
  }
  const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
  return {values.value(0).toDouble(), values.value(1).toLongLong()};
}

bool CompareCatalog(const QString& program, const QString& folder, int stations, int pairs) {
  const QString update = folder + "/catalog.txt", script = folder + "/catalog.sql";
  const QString ours = folder + "/import.db", reference = folder + "/reference.db";
  if (!WriteCatalog(stations, update, script)) return false;
  QFile::remove(ours);
  QFile::remove(reference);
  if (!QFile::copy(classOptions::DatabasePath(), ours) || !QFile::copy(classOptions::DatabasePath(), reference))
    return false;
  // Both copies start with a catalog of the same size; the import deletes the file it read.
  const QString copy = folder + "/menuupdate.txt";
  qint64 peak = 0;
  auto importOnce = [&] {
    QFile::remove(copy);
    QFile::copy(update, copy);
    const auto [ms, kib] = TimeChild(program, {"--import", copy, ours});
    peak = std::max(peak, kib);
    return ms;
  };
  auto loadOnce = [&] { return TimeChild(program, {"--load", script, reference}).first; };
  if (importOnce() < 0 || loadOnce() < 0) return false;

  const std::vector<bench::Pair> runs = bench::AlternatedPairs(pairs, importOnce, loadOnce);
  if (bench::AnyFailed(runs)) return false;
  const bench::Pair medians = bench::Medians(runs);
  std::printf("%d stations (%lld bytes): import median %.0f ms, SQLite library median %.0f ms; import peak memory "
              "%.1f MB\n",
              stations, static_cast<long long>(QFile(update).size()), medians.ours, medians.reference,
              peak / 1024.0);
  const std::string catalog = QLocale(QLocale::English).toString(stations).toStdString() + " stations";
  bench::PrintRatios("catalog import time, " + catalog, "SQLite C library loading the same rows, one INSERT each",
                     bench::Ratios(runs), kTimeGoal);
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
  if (argc == 4 && std::strcmp(argv[1], "--load") == 0)
    return RunOneLoad(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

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
  for (const auto& [stations, pairs] : {std::pair{20000, 7}, std::pair{200000, 5}}) {
    if (!CompareCatalog(program, folder.path(), stations, pairs)) {
      std::fprintf(stderr, "the run with %d stations failed\n", stations);
      return 1;
    }
  }
  return 0;
}
