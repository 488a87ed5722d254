// The sound a menu makes when it pops up: the desktop sound theme's
// "menu-popup" event, played asynchronously. Where the theme has no such sound,
// or the machine has no sound library or device, nothing plays and nothing fails.
#pragma once

namespace player {

void PlayMenuPopupSound();

}  // namespace player
