// The station's reply header: its status line and the icy-* values.
#pragma once

#include "platform/win/types.h"

#include <cstddef>
#include <string>

// What the station says about itself, its texts in UTF-8. Missing texts are
// empty, missing numbers 0.
struct IcyStationValues {
  std::string name;     // icy-name
  std::string webPage;  // icy-url
  std::string genre;    // icy-genre
  win::LONG bitrateKbps = 0;      // icy-br
  win::LONG metadataInterval = 0; // icy-metaint
};

// `header` runs up to and including the first "\r\n" of the blank line. True
// when its status line ("ICY 200 ..." or "HTTP/1.x 200 ...") accepts the
// request; the values are read then, texts that are not UTF-8 being read as
// Windows-1252.
bool ParseIcyResponse(const std::string& header, win::LONG* metadataInterval, std::string* stationName,
                      std::string* webPage, std::string* genre, win::LONG* bitrateKbps);
bool ParseIcyResponse(const std::string& header, IcyStationValues* values);

// Where the blank line "\r\n\r\n" that ends a reply header starts among the
// first `size` bytes of `data`, looking only before the first zero byte (the
// header is text); npos when it is not there.
size_t FindHeaderEnd(const char* data, size_t size);

// One header line's value: the text between the key (found anywhere, without
// regard to case) and the next "\r\n", white space at its start removed, in
// its own letter case. Empty when the key or the line end is missing or the
// text between them is shorter than two characters.
void GetHeaderString(const std::string& header, const std::string& key, std::string* value);
// The same value read as a decimal number; 0 where GetHeaderString gives nothing.
void GetHeaderInt(const std::string& header, const std::string& key, win::LONG* value);

// The station's bitrate when it is plausible (1..640 kbit/s), else 0, as when
// the station names none: a wild value must not claim huge buffers or reach
// the player.
win::LONG PlausibleBitrateKbps(win::LONG bitrateKbps);

// Ten seconds of audio at the station's plausible bitrate, in bytes: the
// overlap of consecutive track files (0 without a plausible bitrate).
win::LONG OverlapBytes(win::LONG bitrateKbps);
