/*
 * Reads the station's reply header. Key lookups search a lowered copy but cut each value from the
 * original, so texts keep their letter case. The bitrate helpers turn the station's claimed rate
 * into sizes the engine can use.
 */
#include "engine/stream/icy_header.h"

#include "engine/stream/station_text.h"
#include "engine/stream/text_scan.h"

#include <cstring>
#include <string_view>
#include <utility>

namespace {

// The raw text behind `key` up to the line end, or false when there is none
// of at least two characters.
bool FindHeaderText(const std::string& header, const std::string& key, std::string* text) {
  const std::string lowerHeader = ToLowerAscii(header);
  // The lowered copy is as long as the original, so an offset found in it points at the same byte
  // of `header`.
  const size_t keyAt = lowerHeader.find(ToLowerAscii(key));
  if (keyAt == std::string::npos) return false;
  const size_t start = keyAt + key.size();
  const size_t lineEnd = header.find("\r\n", start);
  // For example, "icy-br:128\r\n" leaves three characters, while "icy-br:8\r\n" leaves one and
  // counts as missing.
  if (lineEnd == std::string::npos || lineEnd - start < 2) return false;
  *text = header.substr(start, lineEnd - start);
  return true;
}

bool IsStatusOk(const std::string& header) {
  const std::string lower = ToLowerAscii(header);
  // The code after the first blank behind "icy " (else "http/1.") must read as 200; "ICY 200 OK"
  // gives 200.
  size_t statusLine = lower.find("icy ");
  if (statusLine == std::string::npos) statusLine = lower.find("http/1.");
  if (statusLine == std::string::npos) return false;
  const size_t blank = lower.find(' ', statusLine);
  if (blank == std::string::npos) return false;
  return ReadLeadingNumber(std::string_view(lower).substr(blank + 1)) == 200;
}

}  // namespace

size_t FindHeaderEnd(const char* data, size_t size) {
  // strnlen stops at the first zero byte, so a zero-padded buffer is searched only as far as its
  // data.
  const std::string_view text(data, strnlen(data, size));
  const size_t end = text.find("\r\n\r\n");
  return end == std::string_view::npos ? std::string::npos : end;
}

void GetHeaderString(const std::string& header, const std::string& key, std::string* value) {
  value->clear();
  std::string text;
  if (FindHeaderText(header, key, &text)) *value = TrimLeft(text);
}

void GetHeaderInt(const std::string& header, const std::string& key, win::LONG* value) {
  std::string text;
  *value = FindHeaderText(header, key, &text) ? ReadLeadingNumber(text) : 0;
}

bool ParseIcyResponse(const std::string& header, win::LONG* metadataInterval, std::string* stationName,
                      std::string* webPage, std::string* genre, win::LONG* bitrateKbps) {
  if (!IsStatusOk(header)) return false;
  // The texts enter the engine here: from now on they are UTF-8.
  for (auto [key, text] : {std::pair{"icy-name:", stationName}, {"icy-url:", webPage}, {"icy-genre:", genre}}) {
    GetHeaderString(header, key, text);
    *text = StationTextAsUtf8(*text);
  }
  GetHeaderInt(header, "icy-br:", bitrateKbps);
  GetHeaderInt(header, "icy-metaint:", metadataInterval);
  return true;
}

bool ParseIcyResponse(const std::string& header, IcyStationValues* values) {
  return ParseIcyResponse(header, &values->metadataInterval, &values->name, &values->webPage, &values->genre,
                          &values->bitrateKbps);
}

win::LONG PlausibleBitrateKbps(win::LONG bitrateKbps) {
  constexpr win::LONG kMaxPlausibleKbps = 640;
  return bitrateKbps >= 1 && bitrateKbps <= kMaxPlausibleKbps ? bitrateKbps : 0;
}

// 128 kbit/s gives 128 × 1000 / 8 = 16000 bytes a second, times 10 = 160000 bytes; an implausible
// rate gives 0.
win::LONG OverlapBytes(win::LONG bitrateKbps) { return PlausibleBitrateKbps(bitrateKbps) * 1000 / 8 * 10; }
