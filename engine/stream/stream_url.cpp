/*
 * Cuts a station address into host, port and path; parts not found keep the defaults of
 * StreamUrlParts.
 */
#include "engine/stream/stream_url.h"

#include "engine/stream/text_scan.h"

StreamUrlParts SplitStreamUrl(const std::string& url) {
  StreamUrlParts parts;
  const size_t slashes = url.find("//");
  if (slashes == std::string::npos) {
    parts.host.clear();
    return parts;
  }
  const std::string rest = url.substr(slashes + 2);
  const size_t slash = rest.find('/');
  const size_t colon = rest.find(':');

  std::string host = rest.substr(0, slash != std::string::npos ? slash : colon);
  parts.host = host.substr(0, host.find(':'));

  if (colon != std::string::npos) {
    const std::string behindColon = rest.substr(colon + 1);
    parts.port = ReadLeadingNumber(behindColon.substr(0, behindColon.find('/')));
  }
  if (slash != std::string::npos) parts.path = rest.substr(slash);
  return parts;
}
