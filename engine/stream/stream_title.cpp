#include "engine/stream/stream_title.h"

#include "engine/stream/station_text.h"
#include "engine/stream/text_scan.h"

#include <array>
#include <string_view>

void ParseStreamTitle(const std::string& metadata, std::string* title) {
  static constexpr std::string_view kMarker = "streamtitle='";
  const size_t marker = ToLowerAscii(metadata).find(kMarker);
  if (marker == std::string::npos) {
    title->clear();
    return;
  }
  const size_t start = marker + kMarker.size();
  // The title ends at its closing quote, the first quote-semicolon: a ";"
  // inside the title is part of it.
  const size_t closing = metadata.find("';", start);
  if (closing != std::string::npos) {
    *title = StationTextAsUtf8(std::string_view(metadata).substr(start, closing - start));
    return;
  }
  const size_t semicolon = metadata.find(';', start);
  if (semicolon == std::string::npos) return;
  // Without a closing quote the character before the first ";" is taken for
  // it; a ";" right behind the opening quote leaves nothing.
  *title = semicolon > start ? StationTextAsUtf8(std::string_view(metadata).substr(start, semicolon - start - 1))
                             : std::string();
}

namespace {

// The end (exclusive) of the parenthesised group that opens at `open`, or the
// end of the text when it never closes.
size_t EndOfGroup(const std::string& text, size_t open, bool* balanced) {
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')') --depth;
    if (depth == 0) {
      *balanced = true;
      return i + 1;
    }
  }
  *balanced = false;
  return text.size();
}

}  // namespace

void SplitStreamTitle(const std::string& title, std::string* artist, std::string* track) {
  static constexpr std::array<std::string_view, 5> kSeparators = {" - ", " , ", ", ", "-", ","};
  size_t separator = std::string::npos;
  size_t separatorLength = 0;
  for (std::string_view kind : kSeparators) {
    separator = title.find(kind);
    if (separator != std::string::npos) {
      separatorLength = kind.size();
      break;
    }
  }
  if (separator == std::string::npos) {
    *track = title;
    return;
  }

  std::string artistPart;
  std::string trackPart;
  const size_t open = title.find('(');
  if (open != std::string::npos && open < separator) {
    bool balanced = false;
    const size_t end = EndOfGroup(title, open, &balanced);
    artistPart = title.substr(open, end - open);
    trackPart = balanced ? title.substr(end) : std::string();
  } else {
    artistPart = title.substr(0, separator);
    trackPart = title.substr(separator + separatorLength);
  }

  artistPart = Trim(artistPart);
  if (artistPart.size() >= 2 && artistPart.front() == '(' && artistPart.back() == ')') {
    artistPart = artistPart.substr(1, artistPart.size() - 2);
  }
  *artist = artistPart;
  *track = Trim(trackPart);
}
