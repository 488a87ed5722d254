// A short run of the program in a test program linked with LeakSanitizer:
// the main window with the real engine powers on, plays a local station that
// sends a few titled tracks faster than real time, caches them, steps back to
// the newest cached track, returns to the live broadcast, powers off and is
// unloaded. When the program ends, LeakSanitizer reports every allocation
// that nothing refers to any more, and the test fails on it (suppressions
// for third-party libraries only, see lsan_suppressions.txt).
#include "platform/mediaplayer/media_player.h"
#include "player/controls/image_button.h"
#include "store/options/class_options.h"
#include "tests/e2e/support/fast_station.h"
#include "tests/memory/program_run.h"

#include <string>

namespace memory_test {
namespace {

using e2e::IcyBroadcast;

constexpr int kSpeed = 20;
constexpr int kTrackSeconds = 40;

class ProgramLeakCheck : public ProgramRun {};

TEST_F(ProgramLeakCheck, APlayedAndCachedRunLeavesNothingUnreachable) {
  IcyBroadcast broadcast;
  int frequency = 330;
  for (const char* title : {"Leak One - First", "Leak Two - Second", "Leak Three - Third", "Leak Four - Fourth",
                            "Leak Five - Fifth"}) {
    const std::string tone = e2e::ToneMp3(folder_, frequency += 110, kTrackSeconds);
    ASSERT_FALSE(tone.empty()) << "ffmpeg made no track";
    broadcast.Add(title, tone);
  }
  icy_station::ScriptedStation station({e2e::PacedBroadcast(broadcast, kSpeed)});
  ASSERT_TRUE(TuneIn(station.Url("/live"), 100));
  ASSERT_TRUE(PumpUntil([&] { return ShowsTrackLabels(); }, 30000)) << Label("lblMessage")->text().toStdString();
  ASSERT_TRUE(PumpUntil([&] { return IndexedFiles().size() >= 3; }, 60000)) << IndexedFiles().size();

  // Back to the newest cached track, and to the live broadcast again.
  RecordSet rows;
  Main().Session().Store().GetCachedFileList(rows);
  Access().pbPreviousTrack_Click();
  EXPECT_EQ(Main().Session().Player().URL(), rows.At(1, kCachedFilePath).toString());
  EXPECT_EQ(Label("lblLive")->text(), "Cached");
  Pump(1000);
  Access().pbLive_Click();
  EXPECT_TRUE(Main().Session().Player().URL().startsWith("http://127.0.0.1:"));
  ASSERT_TRUE(PumpUntil([&] { return ShowsTrackLabels(); }, 30000)) << Label("lblMessage")->text().toStdString();

  // Power off; the fixture then closes the window, which unloads it.
  Click("pbPower");
  EXPECT_FALSE(Button("pbStation")->Enabled());
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
}

}  // namespace
}  // namespace memory_test
