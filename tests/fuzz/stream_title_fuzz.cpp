// One metadata block of the stream: its StreamTitle, then the title's artist
// and track, as the reader takes them on every block.
#include "engine/stream/station_text.h"
#include "engine/stream/stream_reader.h"
#include "engine/stream/stream_title.h"
#include "tests/fuzz/fuzz_check.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

const std::string kPreviousTitle = "Earlier; Title";
const std::string kPreviousArtist = "Earlier Artist";

// Both halves come out of the title; the artist stays as it was only when
// the title has no separator at all.
void CheckSplit(const std::string& title) {
  std::string artist = kPreviousArtist;
  std::string track = "left over";
  SplitStreamTitle(title, &artist, &track);
  FUZZ_CHECK(fuzz::Contains(title, track));
  FUZZ_CHECK(artist == kPreviousArtist || fuzz::Contains(title, artist));
  if (title.find_first_of("-,") == std::string::npos) {
    FUZZ_CHECK(track == title);
    FUZZ_CHECK(artist == kPreviousArtist);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string metadata(reinterpret_cast<const char*>(data), std::min(size, StreamReader::kMaxMetadataBlock));
  std::string title = kPreviousTitle;
  ParseStreamTitle(metadata, &title);
  // A new title is UTF-8 made from the text behind the marker, without its
  // closing quote-semicolon; a UTF-8 title is that very text.
  if (title != kPreviousTitle) {
    FUZZ_CHECK(IsValidUtf8(title));
    FUZZ_CHECK(!fuzz::Contains(title, "';"));
    if (std::all_of(title.begin(), title.end(), [](char c) { return (c & 0x80) == 0; })) {
      FUZZ_CHECK(fuzz::Contains(metadata, title));
    }
  }
  CheckSplit(title);
  // The split also meets titles that never went through the marker search.
  CheckSplit(metadata);
  return 0;
}
