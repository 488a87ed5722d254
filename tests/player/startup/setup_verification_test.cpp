// The start-up check: the version text rule, the probe of this machine's
// media components, the main window opened on success, and the notice with
// its link otherwise.
#include "player/startup/frmSetupVerification.h"
#include "tests/player/support/main_window_fixture.h"

#include <QLabel>

namespace player {
namespace {

// The table pins the rule by its cases: only the number before the first comma or dot is compared
// against 9 ("8.5,0" fails, "9" passes, " 9 ,1" passes despite the spaces). Empty text fails,
// while "abc,1" passes.
TEST(MediaPlayerVersion, FirstFieldDecides) {
  struct Case {
    const char* text;
    bool sufficient;
  };
  const Case cases[] = {
      {"9,0,0,2980", true},    {"8,0,0,4477", false}, {"", false},        {"10,0,0,3646", true},
      {"10.0.0.3646", true},   {"abc,1", true},       {" 9 ,1", true},    {"-1,0", false},
      {"70000,0", true},       {"8", false},          {"9", true},        {"8.5,0", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MediaPlayerVersionIsSufficient(c.text), c.sufficient) << c.text;
}

// Runs the real probe, so this test passes only on a machine with every playback component present
// and a version text beginning "9,1,".
TEST(PlaybackProbe, ThisMachineHasEverythingPlaybackNeeds) {
  const mediaplayer::PlaybackSupport support = mediaplayer::CheckPlayback();
  EXPECT_TRUE(support.missing.isEmpty()) << support.missing.join("; ").toStdString();
  EXPECT_TRUE(support.versionText.startsWith("9,1,")) << support.versionText.toStdString();
  EXPECT_TRUE(MediaPlayerVersionIsSufficient(support.versionText));
}

class SetupVerificationTest : public MainWindowFixture {};

TEST_F(SetupVerificationTest, GoodPlaybackOpensTheMainWindowUnseen) {
  // The check gets its answer from the lambda, not from the machine. It is made with new because
  // it goes away by itself once the main window is shown.
  auto* check = new frmSetupVerification([] { return mediaplayer::PlaybackSupport{"9,1,22,0", {}}; });
  QPointer<frmSetupVerification> watched = check;
  check->Form_Load(QString());
  QPointer<frmMain> main = check->MainWindow();
  ASSERT_FALSE(main.isNull());
  EXPECT_TRUE(main->isVisible());
  EXPECT_FALSE(check->isVisible());
  // Waits for the check's own deferred deletion. The QPointer from the line above is what sees it.
  ASSERT_TRUE(PumpUntil([&] { return watched.isNull(); }));
  // This main window is not the fixture's main_, so the test closes it itself and waits for it to
  // go.
  main->close();
  ASSERT_TRUE(PumpUntil([&] { return main.isNull(); }));
}

TEST_F(SetupVerificationTest, MissingComponentsShowTheNoticeAndNoMainWindow) {
  const QStringList missing = {"a WMA decoder (package gstreamer1.0-libav)"};
  frmSetupVerification check([&] { return mediaplayer::PlaybackSupport{"8,1,22,0", missing}; });
  // The check lives on the stack, so a close must not delete it.
  check.setAttribute(Qt::WA_DeleteOnClose, false);
  check.Form_Load(QString());
  EXPECT_EQ(check.MainWindow(), nullptr);
  EXPECT_TRUE(check.isVisible());
  EXPECT_EQ(check.windowTitle(), "Tolvarine Setup Verification");
  EXPECT_TRUE(check.findChild<QLabel*>("Label1")->text().contains(missing[0]));
  EXPECT_EQ(check.findChild<QLabel*>("lblSetupLink")->cursor().shape(), Qt::BitmapCursor);
  // No engine control was ever created, which shows the main window was never loaded.
  EXPECT_EQ(fake_engine::LiveControls(), 0);
}

}  // namespace
}  // namespace player
