// The station name scrolls through the station label: each tick of the
// scroll shows the next frame there, and the captions the window sets
// afterwards replace the frames.
#include "tests/player/support/main_window_fixture.h"

#include "player/controls/scroll_label.h"
#include "player/main_window/controls_rules.h"

namespace player {
namespace {

class StationScrollTest : public MainWindowFixture {};

TEST_F(StationScrollTest, EachTickShowsTheNextFrameUntilACaptionReplacesThem) {
  ASSERT_TRUE(LoadMainWindow());
  auto* station = dynamic_cast<ScrollLabel*>(Label("lblStation"));
  ASSERT_NE(station, nullptr);
  Access().ShownStation() = "Abc";
  Access().ScrollPosition() = 5;
  qint16 position = 5;
  // Two cycles of a three-character name, from where the scroll stood.
  for (int tick = 0; tick < 2 * 27; ++tick) {
    QMetaObject::invokeMethod(&Access().tmrStationScroll(), "timeout");
    ASSERT_EQ(station->ShownText(), NextScrollFrame("Abc", position)) << "tick " << tick;
  }
  EXPECT_EQ(Access().ScrollPosition(), position);

  // Power off clears the label.
  Click("pbPower");
  EXPECT_TRUE(station->ShownText().isEmpty());
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
}

}  // namespace
}  // namespace player
