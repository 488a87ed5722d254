// Reading the directory's result page and a station's playlist. The page is
// walked by plain text searches, row by row, the way the directory lays it
// out: a header row after "[Genre]", then each station row followed by one
// row of its own, and a row that starts with a spanning cell at the end.
#include "engine/web/station_lookup.h"
#include "engine/stream/text_scan.h"

namespace {

constexpr std::size_t npos = std::string::npos;

// Case-sensitive searches that remember the first miss: once a search has
// found nothing, every later one finds nothing too. "After" a found text a
// search starts one character past where the text begins, "past" it two.
class PageSearch {
 public:
  explicit PageSearch(const std::string& page) : page_(page) {}

  std::size_t Find(const char* text, std::size_t from) {
    if (!ok_ || from == npos || from > page_.size()) return Miss();
    std::size_t at = page_.find(text, from);
    return at == npos ? Miss() : at;
  }
  std::size_t FindAfter(const char* text, std::size_t found) { return Find(text, Step(found, 1)); }
  std::size_t FindPast(const char* text, std::size_t found) { return Find(text, Step(found, 2)); }

  // The last ">" before `end`.
  std::size_t FindLastTagEndBefore(std::size_t end) {
    if (!ok_ || end == npos || end == 0) return Miss();
    std::size_t at = page_.rfind('>', end - 1);
    return at == npos ? Miss() : at;
  }

  // The text between two found positions (exclusive of both).
  std::string Between(std::size_t open, std::size_t close) const {
    return ok_ && close > open ? page_.substr(open + 1, close - open - 1) : std::string();
  }

  bool StartsWithAt(std::size_t at, const char* text) const {
    return ok_ && page_.compare(at, std::char_traits<char>::length(text), text) == 0;
  }

  bool ok() const { return ok_; }

 private:
  static std::size_t Step(std::size_t found, std::size_t by) { return found == npos ? npos : found + by; }
  std::size_t Miss() {
    ok_ = false;
    return npos;
  }

  const std::string& page_;
  bool ok_ = true;
};

// Moves `at` over `count` more cells, each searched after the one before.
std::size_t NextCells(PageSearch& search, std::size_t at, int count) {
  for (int i = 0; i < count; ++i) at = search.FindAfter("<td", at);
  return at;
}

}  // namespace

bool FindStationInDirectory(const std::string& page, const std::string& stationName,
                            LONG bitrateKbps, std::string* link) {
  const std::string wanted = Trim(stationName);
  PageSearch search(page);
  std::size_t rowSearchFrom = search.Find("[Genre]", 0) + 1;
  while (search.ok()) {
    // The first row found is not a station row; the one after it is.
    std::size_t skipped = search.Find("<tr>", rowSearchFrom);
    std::size_t row = search.FindAfter("<tr>", skipped);
    std::size_t firstCell = search.FindAfter("<td", row);
    if (!search.ok() || search.StartsWithAt(firstCell, "<td colspan")) return false;
    std::size_t firstCellEnd = search.FindAfter("</", firstCell);
    std::size_t firstCellText = search.FindLastTagEndBefore(firstCellEnd);

    std::size_t linkCell = NextCells(search, search.FindPast("<td", firstCellText), 1);
    std::size_t linkQuote = search.FindAfter("\"", search.FindAfter("<a", linkCell));
    std::string rowLink = search.Between(linkQuote, search.FindAfter("\"", linkQuote));

    std::size_t nameCell = NextCells(search, search.FindPast("<td", linkQuote), 1);
    std::size_t nameStart = search.FindAfter(">", search.FindAfter("<a", nameCell));
    std::string name = Trim(search.Between(nameStart, search.FindAfter("</a>", nameStart)));

    std::size_t bitrateCell = NextCells(search, search.FindPast("<td", nameStart), 3);
    std::size_t bitrateStart = search.FindAfter(">", search.FindAfter("<font", bitrateCell));
    std::string bitrate = search.Between(bitrateStart, search.FindAfter("</font>", bitrateStart));

    std::size_t formatCell = NextCells(search, search.FindPast("<td", bitrateStart), 1);
    std::size_t formatStart = search.FindAfter(">", search.FindAfter("<font", formatCell));
    std::string format = search.Between(formatStart, search.FindAfter("</font>", formatStart));
    if (!search.ok()) return false;

    if (name == wanted && ReadLeadingNumber(bitrate) == bitrateKbps && ToLowerAscii(format) == "mp3") {
      *link = rowLink;
      return true;
    }
    rowSearchFrom = formatStart + 2;
  }
  return false;
}

bool FindStreamAddress(const std::string& playlist, std::string* address) {
  std::size_t start = playlist.find("http://");
  if (start == npos) return false;
  std::size_t lineEnd = playlist.find('\n', start + 1);
  if (lineEnd == npos) return false;
  std::string found = Trim(std::string_view(playlist).substr(start, lineEnd - start));
  if (found.empty()) return false;
  *address = found;
  return true;
}
