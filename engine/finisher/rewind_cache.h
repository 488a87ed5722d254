// The rewind cache: the folder of recent finished tracks the player can go
// back to, kept under its size limit.
#pragma once

#include "platform/win/types.h"

#include <cstdint>
#include <functional>
#include <string>

class Application;

// 1,024,000 bytes make a megabyte of the cache limit.
inline constexpr std::int64_t kCacheBytesPerMegabyte = 1'024'000;

// The cache folder of a finished file: "RewindCache/" in the working
// directory that the file's work folder belongs to.
std::string RewindCacheFolderOf(const std::string& finishedFile);

// Copies the finished file into the cache (unless a copy at least as large
// is there; a missing cache folder is made), raises OnFileCached when the
// cache holds the file, and after a copy trims the cache to its limit. False
// when the file's path has no folder or the copy could not be made.
bool AddToRewindCache(Application& owner, const std::string& file, win::LONG maxRewindSpaceMB,
                      const std::string& artist, const std::string& track, const std::string& genre,
                      const std::string& station, win::LONG durationSec, win::DWORD bitrate);

// Deletes the oldest counted files (".mp3" and ".wma" in any case) of the
// folder while their total is over `limitBytes`, calling `deleted` with the
// path of each file that is gone. A file that cannot be deleted still counts
// but is passed over for the next oldest.
void TrimRewindCache(const std::string& folder, std::int64_t limitBytes,
                     const std::function<void(const std::string&)>& deleted);
