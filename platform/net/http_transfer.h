// One HTTP exchange driven on the caller's thread (the body of HttpRequest).
#pragma once

#include "platform/net/http_session.h"

#include <memory>
#include <string>
#include <vector>

namespace net {

struct HttpTransferSettings {
  std::string host;  // as it stands in a URL (an IPv6 address in brackets)
  std::uint16_t port = 80;
  std::string target;  // the request line's target, safe for the wire
  bool http11 = false;
  std::string agent;
  std::string proxy;  // the proxy this request goes through; empty: direct
  HttpTimeouts timeouts;
  std::vector<win::HANDLE> cancel;  // the transfer gives up once one is signalled; none: never
};

// Null when the HTTP library cannot make a transfer for these settings.
std::unique_ptr<HttpRequest> MakeHttpRequest(const HttpTransferSettings& settings);

// Makes `path` safe for a request line: bytes below 0x21 and 0x7F become %XX;
// everything else stays as it is.
std::string MakeRequestTargetSafe(const std::string& path);

}  // namespace net
