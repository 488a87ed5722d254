// Where every window without a saved position of its own appears on a
// desktop with a window manager and nothing else.
#include "tests/player/dialogs/window_placement_screen.h"

namespace player {
namespace {

class WindowPlacementScreenTest : public WindowPlacementScreenFixture {
 protected:
  WindowPlacementScreenTest() : WindowPlacementScreenFixture({"placement", "1024x768x24", false}) {}
};

TEST_F(WindowPlacementScreenTest, WindowsOpenOverTheMainWindowOrTheMiddleOfTheScreen) { ExpectEveryWindowCentred(); }

}  // namespace
}  // namespace player
