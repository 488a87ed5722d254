// Where every window without a saved position of its own appears on a
// desktop whose panel holds a notification area: the program's icon there is
// a top-level window too, and must not change where the others open.
#include "tests/player/dialogs/window_placement_screen.h"

namespace player {
namespace {

class WindowPlacementTrayScreenTest : public WindowPlacementScreenFixture {
 protected:
  WindowPlacementTrayScreenTest() : WindowPlacementScreenFixture({"placement_tray_host", "1280x800x24", true}) {}
};

TEST_F(WindowPlacementTrayScreenTest, WindowsOpenOverTheMainWindowOrTheMiddleOfTheScreen) {
  ExpectEveryWindowCentred();
}

}  // namespace
}  // namespace player
