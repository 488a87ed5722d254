// The local station directory and catalog service of tools/, started for a
// run on ports of the system's choice and stopped by their pids.
#pragma once

#include "tests/e2e/support/child_process.h"

#include <string>
#include <vector>

namespace e2e {

class LocalService {
 public:
  // Starts tools/<script> with `options` and waits until it announces its
  // port. Its output and request log go into `folder`.
  bool Start(const std::string& script, const std::vector<std::string>& options, const std::string& folder);
  void Stop() { process_.Stop(); }

  int Port() const { return port_; }
  // "127.0.0.1:port", as the engine's service host variables take it.
  std::string HostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }
  // Every request line the service received, in order.
  std::vector<std::string> RequestLines() const;

 private:
  ChildProcess process_;
  std::string requestLog_;
  int port_ = 0;
};

// The sample stations file the two services read.
std::string SampleStationsFile();
// Writes a stations file: the sample's stations and `extra` more, so that
// the catalog update made from it is as large as a real one.
bool WriteStationsFile(const std::string& path, int extra);

// The directory, answering every station of `stationsFile` with `streamUrl`.
bool StartDirectoryService(LocalService& service, const std::string& stationsFile, const std::string& streamUrl,
                           const std::string& folder);
// The catalog service, announcing an update made from `stationsFile`
// whatever date it is asked about.
bool StartCatalogService(LocalService& service, const std::string& stationsFile, const std::string& folder);

// A station of the sample file, as the user picks it: a name with blanks
// and an ampersand, which travel to the directory as a query value.
constexpr const char* kPickedStationName = "Night Owl Jazz & Blues";
constexpr int kPickedStationKbps = 128;

// The directory and the catalog service of a run, made from a stations
// file with a few hundred stations (a catalog update of several blocks),
// and the engine pointed at both.
struct RunServices {
  LocalService directory;
  LocalService catalog;
  std::string stationsFile;

  // Every station of the directory streams from `streamUrl`.
  bool Start(const std::string& streamUrl, const std::string& folder);
};


}  // namespace e2e
