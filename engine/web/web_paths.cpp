/*
 * Builds the request paths of the engine's exchanges. Every caller-supplied query value goes
 * through EncodeQueryValue, while the update file's path only has its spaces replaced.
 */
#include "engine/web/web_paths.h"

namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string EncodeQueryValue(const std::string& value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  // Three bytes per input byte is the worst case, so the string never has to grow while encoding.
  encoded.reserve(value.size() * 3);
  for (unsigned char c : value) {
    if (IsUnreserved(c)) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      // The high nibble comes first: "&" (0x26) becomes "%26" and a space becomes "%20".
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0x0F];
    }
  }
  return encoded;
}

std::string DirectoryLookupPath(const std::string& stationName) {
  return "/directory/?s=" + EncodeQueryValue(stationName) + "&numresult=100";
}

std::string MenuStatusPath(const std::string& installationId, const std::string& lastUpdate,
                           win::LONG maxBitrate) {
  return "/stationmenu/stationinfo.php?SerialNum=" + EncodeQueryValue(installationId) +
         "&LastUpdate=" + EncodeQueryValue(lastUpdate) + "&MaxBitrate=" + std::to_string(maxBitrate);
}

// Unlike EncodeQueryValue, this lets "/" and other reserved characters pass through, so the path
// keeps its segments.
std::string UpdateFileRequestPath(const std::string& serverPath) {
  std::string path;
  path.reserve(serverPath.size());
  for (char c : serverPath) {
    if (c == ' ') {
      path += "%20";
    } else {
      path += c;
    }
  }
  return path;
}
