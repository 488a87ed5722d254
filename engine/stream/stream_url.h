// The parts of a station's stream address that the stream thread connects with.
#pragma once

#include "platform/win/types.h"

#include <string>

struct StreamUrlParts {
  std::string host;  // empty when the address has no "//"
  win::LONG port = 80;
  std::string path = "/";
};

// Splits "scheme://host[:port][/path]" with plain, case-sensitive searches.
// The port is read behind the first ":" after "//", even when that ":" lies
// in the path (so "//host/a:b" gives port 0, which no connection accepts).
StreamUrlParts SplitStreamUrl(const std::string& url);
