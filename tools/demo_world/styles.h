// The demo stations' styles: which voices play, how loud and where between
// the left and the right speaker.
#pragma once

#include "tools/demo_world/song.h"
#include "tools/demo_world/voices.h"

#include <string>
#include <vector>

namespace demo {

struct Layer {
  Voice voice;
  double level;     // 0 .. 1
  double position;  // -1 left .. 1 right
};

// The layers of "ambient", "jazz", "rock" or "pop" over `song`; empty for
// another name. The voices refer to `song`, which must outlive them.
std::vector<Layer> StyleLayers(const std::string& style, const Song& song);

}  // namespace demo
