// A finished file as an independent reader (ffprobe) sees it: its container,
// its length and its tags.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace e2e {

struct ProbedMedia {
  std::string format;  // "mp3" or "asf"
  std::string codec;   // "mp3" or "wmav2"
  double seconds = 0;
  std::map<std::string, std::string> tags;  // by ffprobe's tag names
};

// None when ffprobe cannot read the file.
std::optional<ProbedMedia> ProbeMedia(const std::string& path);

}  // namespace e2e
