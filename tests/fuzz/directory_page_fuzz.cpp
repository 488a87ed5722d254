// The directory's result page and a station's playlist. The input is the
// station name on its first line, the bitrate on the second, then the page;
// the same page is also read as a playlist.
#include "engine/stream/text_scan.h"
#include "engine/web/station_lookup.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string stationName(fuzz::TakeLine(&input));
  const LONG bitrateKbps = ReadLeadingNumber(fuzz::TakeLine(&input));
  const std::string page(input);

  const std::string untouched = "untouched";
  std::string link = untouched;
  if (FindStationInDirectory(page, stationName, bitrateKbps, &link)) {
    // The link is the quoted text of one cell.
    FUZZ_CHECK(fuzz::Contains(page, link));
    FUZZ_CHECK(link.find('"') == std::string::npos);
  } else {
    FUZZ_CHECK(link == untouched);
  }

  std::string address = untouched;
  if (FindStreamAddress(page, &address)) {
    FUZZ_CHECK(address.starts_with("http://"));
    FUZZ_CHECK(address.find('\n') == std::string::npos);
    FUZZ_CHECK(fuzz::Contains(page, address));
  } else {
    FUZZ_CHECK(address == untouched);
  }
  return 0;
}
