// The program's main window with the real engine, tuned by the user to a
// local station: the station's address comes from the local directory
// service, the catalog check finds no service, and the rewind cache has the
// limit the run asks for. The run counts the engine's cache reports as the
// window receives them and compares the window's cache index with the files
// in the cache folder.
#pragma once

#include "tests/e2e/support/local_services.h"
#include "tests/player/support/main_window_fixture.h"

#include <atomic>
#include <set>
#include <string>

namespace memory_test {

class ProgramRun : public player::MainWindowFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Folders, settings (cache limit in MB, recording off) and the directory
  // answering with `stationUrl`; then the window loads (powered on) and the
  // user picks the station. False when one of these failed.
  bool TuneIn(const std::string& stationUrl, int cacheLimitMB);

  // The window shows the titles of a playing station.
  bool ShowsTrackLabels();

  // Files in the cache folder, and the files the window's cache index names.
  std::set<std::string> FilesInCache() const;
  std::set<std::string> IndexedFiles();

  std::string folder_;
  std::atomic<size_t> filesCached_{0};
  std::atomic<size_t> filesDeleted_{0};

 private:
  e2e::LocalService directory_;
};

}  // namespace memory_test
