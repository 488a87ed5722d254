// The real ICY station of the stream's end-to-end test: icecast2 fed by
// ezstream, shared with the whole-engine runs (tests/e2e/support).
#pragma once

#include "tests/e2e/support/icecast_station.h"

namespace stream_e2e {

using e2e::IcecastStation;
using e2e::Title;

}  // namespace stream_e2e
