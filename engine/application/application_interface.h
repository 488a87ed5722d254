// The control's public identity as its callers see it: class and interface
// identifiers, ProgIDs, and the dispatch identifiers of the methods and events.
// Callers (the player) may include this header; it pulls in nothing else.
#pragma once

#include <cstdint>

namespace tolvarine_stream {

inline constexpr const char* kClassId = "{9604791E-17E0-461E-8CFF-B69BAA100AEE}";
inline constexpr const char* kTypeLibraryId = "{68671E21-8693-4A3B-BF9F-BC9F075AC969}";
inline constexpr const char* kApplicationInterfaceId = "{3B2AF80C-C2DB-4C68-918F-9375B6494617}";
inline constexpr const char* kEventsInterfaceId = "{E341DE54-CB00-453F-9C87-0386E86EC679}";
inline constexpr const char* kProgId = "TolvarineStream.Application.1";
inline constexpr const char* kVersionIndependentProgId = "TolvarineStream.Application";

// Methods of IApplication (there are no 6 and 7).
enum MethodId : std::int32_t {
  kStartStream = 1,
  kStopStream = 2,
  kSetWorkingDirectory = 3,
  kSetRewindCacheEnabled = 4,
  kSetOutputFormat = 5,
  kRequestStationURL = 8,
  kSetRecordDirectory = 9,
  kSetRecordEnabled = 10,
  kCaptureCurrentTrack = 11,
  kAddInclusionArtist = 12,
  kAddExclusionArtist = 13,
  kClearInclusionArtists = 14,
  kClearExclusionArtists = 15,
  kGetMenuInfo = 16,
  kDownloadMenuUpdate = 17,
};

// Events of _IApplicationEvents.
enum EventId : std::int32_t {
  kOnNewMedia = 1,
  kOnNewStation = 2,
  kOnFileCached = 3,
  kOnHaveStationURL = 7,
  kOnConnectionDropped = 10,
  kOnStationOffline = 11,
  kOnFileDeleted = 12,
  kOnReceivingMenuUpdate = 13,
  kOnMenuUpdateComplete = 14,
};

}  // namespace tolvarine_stream
