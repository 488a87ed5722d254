/*
 * Pulls the update file's path and size out of the catalog service's status reply by plain
 * searches.
 */
#include "engine/web/catalog_reply.h"

#include "engine/stream/text_scan.h"

namespace {

constexpr char kUpdateFileMarker[] = "Tolvarine Menu UpdateFile:";
constexpr char kLengthMarker[] = "Tolvarine Menu UpdateFile Length:";

// The text between the first "[" at or after `from` and the first "]" after
// that "[".
bool BracketedAfter(const std::string& reply, std::size_t from, std::string* text) {
  std::size_t open = reply.find('[', from);
  if (open == std::string::npos) return false;
  std::size_t close = reply.find(']', open + 1);
  if (close == std::string::npos) return false;
  *text = reply.substr(open + 1, close - open - 1);
  return true;
}

}  // namespace

void ReadMenuStatusReply(const std::string& reply, std::string* updateFile, win::LONG* updateFileSize) {
  // The path marker needs ":" right after "UpdateFile", so it never matches the length line. The
  // length marker is searched from the reply's start, not after the path.
  std::size_t fileMarker = reply.find(kUpdateFileMarker);
  if (fileMarker == std::string::npos) return;
  std::string text;
  if (BracketedAfter(reply, fileMarker, &text)) *updateFile = text;
  std::size_t lengthMarker = reply.find(kLengthMarker);
  // For example, "Length:[1234]" gives 1234, and "UpdateFile:[a.txt]" above gives "a.txt".
  if (lengthMarker != std::string::npos && BracketedAfter(reply, lengthMarker, &text)) {
    *updateFileSize = ReadLeadingNumber(text);
  }
}
