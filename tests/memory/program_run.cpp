/*
 * Sets up and drives the main window for the memory runs. SetUp skips the test when python3 or
 * ffmpeg is absent, makes a folder named after the test and selects the real engine. TuneIn then
 * starts the directory service, writes the store settings, loads the window, ties the engine's
 * cache reports to the two counters and picks the station. FilesInCache and IndexedFiles both
 * clean their paths, so the two sets compare equal when the index names exactly the files on disk.
 */
#include "tests/memory/program_run.h"

#include "player/engine_client/engine_control.h"
#include "store/options/class_options.h"
#include "tests/e2e/support/child_process.h"
#include "tests/e2e/support/engine_run.h"
#include "tests/e2e/support/process_state.h"

#include <QDir>

#include <cstdlib>

namespace memory_test {

void ProgramRun::SetUp() {
  MainWindowFixture::SetUp();
  if (!e2e::HaveProgram("python3") || !e2e::HaveProgram("ffmpeg")) GTEST_SKIP() << "python3 or ffmpeg is missing";
  folder_ = e2e::FreshTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  UseRealEngine();
}

void ProgramRun::TearDown() {
  // The window is closed first, and only then is the directory service stopped.
  MainWindowFixture::TearDown();
  directory_.Stop();
}

bool ProgramRun::TuneIn(const std::string& stationUrl, int cacheLimitMB) {
  if (!e2e::StartDirectoryService(directory_, e2e::SampleStationsFile(), stationUrl, folder_)) return false;
  ::setenv("TOLVARINE_DIRECTORY_HOST", directory_.HostAndPort().c_str(), 1);
  // No catalog service: the check at power-on finds no update.
  ::setenv("TOLVARINE_CATALOG_HOST", "127.0.0.1:9", 1);
  {
    // The block ends the store handle's life before the window loads and reads these settings.
    auto store = OpenStore();
    store->SetWorkingDirectory(QString::fromStdString(folder_) + "/work/");
    store->SetRecordDirectory(QString::fromStdString(folder_) + "/records/");
    store->SetMaxRewindSpace(cacheLimitMB);
    store->SetRecordMode(false);
    QDir().mkpath(QString::fromStdString(folder_) + "/work");
    QDir().mkpath(QString::fromStdString(folder_) + "/records");
  }
  if (!LoadMainWindow()) return false;
  // Reports the engine sends before these connections exist are not counted.
  QObject::connect(&Main().Session().Engine(), &player::EngineControl::OnFileCached, [this] { ++filesCached_; });
  QObject::connect(&Main().Session().Engine(), &player::EngineControl::OnFileDeleted, [this] { ++filesDeleted_; });
  Main().Session().ChooseStation(e2e::kPickedStationName, e2e::kPickedStationKbps);
  Main().mnuStation_MenuItemSelected();
  return true;
}

bool ProgramRun::ShowsTrackLabels() {
  // True only while the track label is shown with some text and the message label is hidden.
  return Label("lblTrack")->isVisible() && !Label("lblMessage")->isVisible() && !Label("lblTrack")->text().isEmpty();
}

std::set<std::string> ProgramRun::FilesInCache() const {
  const std::string cache = folder_ + "/work/RewindCache/";
  std::set<std::string> files;
  for (const std::string& file : e2e::FilesBelow(cache)) {
    files.insert(QDir::cleanPath(QString::fromStdString(cache + file)).toStdString());
  }
  return files;
}

std::set<std::string> ProgramRun::IndexedFiles() {
  RecordSet rows;
  Main().Session().Store().GetCachedFileList(rows);
  std::set<std::string> files;
  // A result that is no table gives an empty set; rows run from 1 to UpperBound inclusive.
  if (!rows.IsTable()) return files;
  for (int row = 1; row <= rows.UpperBound(); ++row) {
    files.insert(QDir::cleanPath(rows.At(row, kCachedFilePath).toString()).toStdString());
  }
  return files;
}

}  // namespace memory_test
