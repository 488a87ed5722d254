#include "tests/e2e/support/local_services.h"

#include "tests/e2e/support/wait_until.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace e2e {

namespace {

// How long Start waits for a service to announce its port, 15 seconds.
constexpr int kStartPatienceMs = 15000;

// Scripts are found under the folder in TOLVARINE_SOURCE_DIR, or under the current directory when
// it is unset.
std::string SourceDir() {
  const char* dir = std::getenv("TOLVARINE_SOURCE_DIR");
  return dir ? dir : ".";
}

// The port of a "listening 127.0.0.1:PORT" line in `file`, or 0.
int AnnouncedPort(const std::string& file) {
  std::ifstream in(file);
  const std::string marker = "listening 127.0.0.1:";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(marker, 0) == 0) return std::atoi(line.c_str() + marker.size());
  }
  return 0;
}

}  // namespace

bool LocalService::Start(const std::string& script, const std::vector<std::string>& options,
                         const std::string& folder) {
  // Files are named after the script's stem: "directory_service/directory_service.py" gives
  // "directory_service.out" and "directory_service-requests.log" in `folder`.
  const std::string name = std::filesystem::path(script).stem().string();
  const std::string output = folder + "/" + name + ".out";
  requestLog_ = folder + "/" + name + "-requests.log";
  // Without this, a port announced in an earlier run's output could be read as this run's.
  std::filesystem::remove(output);
  // Port 0 lets the service bind a port of the system's choice, which it then prints.
  std::vector<std::string> argv = {"python3", SourceDir() + "/tools/" + script, "--port", "0", "--log", requestLog_};
  argv.insert(argv.end(), options.begin(), options.end());
  if (!process_.Start(argv, output)) return false;
  // port_ is set on every poll; the wait also ends when the process dies, and the final port_ > 0
  // then tells a dead service from one that announced.
  return WaitUntil([&] { return (port_ = AnnouncedPort(output)) > 0 || !process_.Running(); }, kStartPatienceMs) &&
         port_ > 0;
}

std::vector<std::string> LocalService::RequestLines() const {
  // The log holds each request head followed by an empty line.
  std::vector<std::string> lines;
  std::ifstream in(requestLog_);
  // True at the start and after each empty line, so only the first line of each head (the request
  // line, such as "GET /x HTTP/1.0") is kept and header lines are skipped.
  bool headStarts = true;
  for (std::string line; std::getline(in, line);) {
    if (headStarts && !line.empty()) lines.push_back(line);
    headStarts = line.empty();
  }
  return lines;
}

std::string SampleStationsFile() { return SourceDir() + "/tools/directory_service/sample_stations.tsv"; }

bool WriteStationsFile(const std::string& path, int extra) {
  std::ifstream sample(SampleStationsFile());
  std::ofstream out(path);
  out << sample.rdbuf();
  // Odd i gives 128 kbit/s and even i 56; genres cycle through seven names and sub-genres through
  // five, so i = 8 gives 56, "Genre 1", "Sub-genre 3".
  for (int i = 1; i <= extra; ++i) {
    out << "Generated Station " << i << "\t" << (i % 2 ? 128 : 56) << "\tGenre " << i % 7 << "\tSub-genre " << i % 5
        << "\n";
  }
  // False also for an empty or unreadable sample, because copying no characters from a stream
  // buffer sets failbit on `out`.
  return static_cast<bool>(out);
}

bool StartDirectoryService(LocalService& service, const std::string& stationsFile, const std::string& streamUrl,
                           const std::string& folder) {
  return service.Start("directory_service/directory_service.py", {"--stations", stationsFile, "--stream-url", streamUrl},
                       folder);
}

bool StartCatalogService(LocalService& service, const std::string& stationsFile, const std::string& folder) {
  return service.Start("catalog_service/catalog_service.py", {"--stations", stationsFile, "--always-announce"},
                       folder);
}

bool RunServices::Start(const std::string& streamUrl, const std::string& folder) {
  stationsFile = folder + "/stations.tsv";
  // Evaluation stops at the first failure, so the catalog service is not started when the
  // directory fails.
  if (!WriteStationsFile(stationsFile, 600) || !StartDirectoryService(directory, stationsFile, streamUrl, folder) ||
      !StartCatalogService(catalog, stationsFile, folder)) {
    return false;
  }
  ::setenv("TOLVARINE_DIRECTORY_HOST", directory.HostAndPort().c_str(), 1);
  ::setenv("TOLVARINE_CATALOG_HOST", catalog.HostAndPort().c_str(), 1);
  return true;
}

}  // namespace e2e
