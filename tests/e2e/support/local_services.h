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

// The directory, answering every station of the sample file with `streamUrl`.
bool StartDirectoryService(LocalService& service, const std::string& streamUrl, const std::string& folder);
// The catalog service, announcing its update file whatever date it is asked about.
bool StartCatalogService(LocalService& service, const std::string& folder);

}  // namespace e2e
