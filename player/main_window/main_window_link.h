// The main window as the options and cached-tracks dialogs see it: a player
// link over its station session.
#pragma once

#include "player/dialogs/player_link.h"

#include <memory>

namespace player {

class frmMain;

std::unique_ptr<PlayerLink> MakeMainWindowLink(frmMain& main);

}  // namespace player
