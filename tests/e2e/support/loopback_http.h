// Plain HTTP requests a test makes to its own peers on 127.0.0.1, and a
// free port for a peer to take.
#pragma once

#include <string>

namespace e2e {

// A loopback port that nothing listens on just now.
int FreeLoopbackPort();

// The status line of a GET of `path` on 127.0.0.1:port, or empty when none
// came (reads no further, so a stream that never ends does no harm).
std::string StatusLine(int port, const std::string& path);

// The body of a GET of `path` (sent as it stands), read to its end.
std::string HttpBody(int port, const std::string& path);

}  // namespace e2e
