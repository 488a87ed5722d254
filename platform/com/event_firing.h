// Raising a dispatch event to every sink of a connection point: the slot count
// is read once, each connected sink is held for its call, the arguments go in
// reverse order (last parameter first), and a sink's failure does not keep the
// next one from being called.
#pragma once

#include "platform/com/connection_point.h"
#include "platform/com/dispatch.h"

#include <vector>

namespace com {

// `args` in declaration order. Returns how many sinks were called.
int FireDispatchEvent(const ConnectionPoint& point, DISPID dispid, const std::vector<Variant>& args);

}  // namespace com
