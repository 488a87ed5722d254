// The station's reply header as one receive brings it: find the blank line,
// read the status line and the icy-* values, and look up single keys.
#include "engine/stream/icy_header.h"
#include "engine/stream/station_text.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// What every header value promises: a piece of one line of `text`, with no
// white space in front.
void CheckValue(const std::string& text, const std::string& value) {
  if (value.empty()) return;
  FUZZ_CHECK(fuzz::Contains(text, value));
  FUZZ_CHECK(!fuzz::Contains(value, "\r\n"));
  FUZZ_CHECK(std::string_view(" \t\r\n\v\f").find(value.front()) == std::string_view::npos);
}

// A station text is kept as UTF-8: the line's own text when that was UTF-8,
// else the line read as Windows-1252.
void CheckStationText(const std::string& header, const std::string& value) {
  FUZZ_CHECK(IsValidUtf8(value));
  CheckValue(fuzz::Contains(header, value) ? header : StationTextAsUtf8(header), value);
}

void CheckKey(const std::string& header, const std::string& key) {
  std::string text = "left over";
  GetHeaderString(header, key, &text);
  CheckValue(header, text);
  win::LONG number = -1;
  GetHeaderInt(header, key, &number);
  if (text.empty()) FUZZ_CHECK(number == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* received = reinterpret_cast<const char*>(data);
  const size_t end = FindHeaderEnd(received, size);
  if (end == std::string::npos) {
    CheckKey(std::string(received, size), "icy-name:");
    return 0;
  }
  // The blank line lies before any zero byte, and no earlier one exists.
  FUZZ_CHECK(end + 4 <= strnlen(received, size));
  FUZZ_CHECK(std::memcmp(received + end, "\r\n\r\n", 4) == 0);
  FUZZ_CHECK(std::string(received, end + 3).find("\r\n\r\n") == std::string::npos);

  const std::string header(received, end + 2);
  IcyStationValues station;
  if (ParseIcyResponse(header, &station)) {
    CheckStationText(header, station.name);
    CheckStationText(header, station.webPage);
    CheckStationText(header, station.genre);
    const win::LONG overlap = OverlapBytes(station.bitrateKbps);
    FUZZ_CHECK(overlap >= 0 && overlap <= 640 * 1250);
  }

  // Single keys: the usual ones, an empty one, and the first line behind the
  // header so the fuzzer can choose its own.
  std::string_view rest(received + end + 4, size - end - 4);
  for (const std::string& key : {std::string("icy-metaint:"), std::string("Content-Type:"), std::string(),
                                 std::string(fuzz::TakeLine(&rest))}) {
    CheckKey(header, key);
  }
  return 0;
}
