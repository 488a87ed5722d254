// The screen's mouse pointer: the hourglass over every window of the program
// while a long operation runs, or the default pointer.
#pragma once

namespace player {

enum class ScreenPointer { Default, Hourglass };

ScreenPointer CurrentScreenPointer();
void SetScreenPointer(ScreenPointer pointer);

}  // namespace player
