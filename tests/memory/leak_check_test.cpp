// A whole-engine run in each output mode, in a program linked with
// LeakSanitizer: the catalog check and download, the station lookup, a
// faster-than-real-time station whose tracks are cut, finished, cached and
// recorded, a drop and a reconnection, the relay played, the stop, and the
// controls taken down. When the program ends, LeakSanitizer reports every
// allocation that nothing refers to any more, and the test fails on it.
#include "engine/application/application_interface.h"
#include "tests/e2e/support/engine_run.h"
#include "tests/e2e/support/fast_station.h"
#include "tests/e2e/support/local_services.h"
#include "tests/e2e/support/process_state.h"
#include "tests/e2e/support/run_checks.h"
#include "tests/e2e/support/wait_until.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace e2e;
using namespace tolvarine_stream;
using icy_station::ScriptedStation;

constexpr int kSpeed = 20;
constexpr int kTrackSeconds = 40;

class LeakCheck : public ::testing::TestWithParam<win::LONG> {};

TEST_P(LeakCheck, AWholeEngineRunLeavesNothingUnreachable) {
  if (!HaveProgram("python3") || !HaveProgram("ffmpeg") || !RelayListener::Available()) {
    GTEST_SKIP() << "python3, ffmpeg or gst-launch-1.0 is missing";
  }
  const std::string folder = FreshTestFolder("leak-check-" + std::to_string(GetParam()));
  IcyBroadcast before, after;
  before.Add("Leak One - First", ToneMp3(folder, 440, kTrackSeconds))
      .Add("Leak Two - Second", ToneMp3(folder, 550, kTrackSeconds))
      .Add("Leak Three - Third", ToneMp3(folder, 660, kTrackSeconds));
  after.Add("Leak Four - Fourth", ToneMp3(folder, 770, kTrackSeconds));
  // The station closes after its third track and sends the fourth when the
  // engine comes back.
  ScriptedStation station({icy_station::Script().Send(before.Bytes()).Close(), PacedBroadcast(after, kSpeed)});
  RunServices services;
  ASSERT_TRUE(services.Start(station.Url("/live"), folder));
  {
    EngineRun run(folder, PlayerSettings{100, GetParam(), true, 0, {}});
    ASSERT_TRUE(run.Open()) << run.Error();
    const CatalogUpdate update = run.UpdateCatalog("2004-01-01 12:00:00", 0, 30000);
    EXPECT_EQ(update.completedFiles.size(), 1u);
    run.TuneIn(kPickedStationName, kPickedStationKbps);
    ASSERT_TRUE(run.WaitForEvents(kOnConnectionDropped, 1, 60000));
    ASSERT_TRUE(WaitUntil([&] { return run.Count(kOnNewMedia) == 4 && run.CachedTrackOf("Third"); }, 60000));
    run.Stop();
    station.Stop();
    EXPECT_EQ(FilesBelow(run.RecordFolder()).size(), 1u) << "the one complete track is recorded";
    ExpectCleanStop(run, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(OutputModes, LeakCheck, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<win::LONG>& info) {
                           return info.param == 1 ? std::string("Mp3") : std::string("Wma");
                         });

}  // namespace
