// The one way the stored settings reach the engine control: station start and
// the options dialog's OK both hand them over through here.
#pragma once

#include <optional>

class classOptions;

namespace player {

class EngineControl;

// In the engine's order: working folder, cache switch and size, output
// format, record folder, the record switch when given (then pending messages
// run), and the artist restrictions (both lists cleared, then the stored
// artists added to the list their restriction names).
void HandSettingsToEngine(EngineControl& engine, classOptions& store, std::optional<bool> recordEnabled);

}  // namespace player
