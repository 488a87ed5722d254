/*
 * Builds the library's type information once, as plain data. It holds the dual IApplication with
 * its callable methods, the source _IApplicationEvents with the events fired to sinks, and the
 * class entry that ties both to CLSID_Application. Each member carries its dispatch identifier
 * from the interface header, its parameter names and variant types in call order, and its help
 * text. The accessors return references into one lazily built static, so the order in which the
 * interfaces are added decides which one each accessor returns.
 */
#include "engine/library/type_library.h"

using namespace com;
using namespace tolvarine_stream;

namespace {

// These are the parameter variant types: by-value strings and 32-bit integers, plus their
// by-reference forms for out parameters, which only GetMenuInfo uses.
constexpr VARTYPE kString = VT_BSTR;
constexpr VARTYPE kLong = VT_I4;
constexpr VARTYPE kOutString = VT_BYREF | VT_BSTR;
constexpr VARTYPE kOutLong = VT_BYREF | VT_I4;

// Builds the whole description by value; only the first call of TolvarineStreamTypeLib runs it.
TypeLibInfo MakeTypeLib() {
  // Flagged dual and dispatchable; each entry pairs a dispatch identifier with its name, its
  // parameters in call order and its help text.
  InterfaceInfo methods{
      IID_IApplication,
      "IApplication",
      "IApplication Interface",
      TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE,
      {
          {kStartStream, "StartStream", {{"bstrURL", kString}},
           "Starts streaming the specified MP3 stream to the cache directory."},
          {kStopStream, "StopStream", {}, "Stops the current MP3 stream."},
          {kSetWorkingDirectory, "SetWorkingDirectory", {{"bstrDirectory", kString}},
           "Sets the working directory for temporary stream files."},
          {kSetRewindCacheEnabled, "SetRewindCacheEnabled", {{"bEnabled", kLong}, {"lMaxRewindSpaceMB", kLong}},
           "Sets a flag to enable the rewind cache."},
          {kSetOutputFormat, "SetOutputFormat", {{"lFormat", kLong}},
           "Sets the output format for the decoded files.  1=MP3, 2=WMA"},
          {kRequestStationURL, "RequestStationURL", {{"strStationName", kString}, {"lBitrate", kLong}},
           "Starts a request for the Station URL, based on the given Playlist URL."},
          {kSetRecordDirectory, "SetRecordDirectory", {{"bstrDirectory", kString}},
           "Sets the output directory for recorded files."},
          {kSetRecordEnabled, "SetRecordEnabled", {{"bEnabled", kLong}}, "Sets a flag to enable record mode."},
          {kCaptureCurrentTrack, "CaptureCurrentTrack", {}, "Marks the current track for capture on completion."},
          {kAddInclusionArtist, "AddInclusionArtist", {{"strArtist", kString}},
           "Adds an artist name to the list of artists that will be recorded."},
          {kAddExclusionArtist, "AddExclusionArtist", {{"strArtist", kString}},
           "Adds an artist name to the list of artists that will not be recorded. "},
          {kClearInclusionArtists, "ClearInclusionArtists", {}, "Clears all of the inclusion artist names."},
          {kClearExclusionArtists, "ClearExclusionArtists", {}, "Clears all of the exclusion artist names."},
          {kGetMenuInfo, "GetMenuInfo",
           {{"bstrInstallationID", kString},
            {"bstrLastUpdate", kString},
            {"lMaxBitrate", kLong},
            {"pbstrUpdateFile", kOutString},
            {"plUpdateFileSize", kOutLong}},
           "Retrieves update status for the menu."},
          {kDownloadMenuUpdate, "DownloadMenuUpdate", {{"bstrUpdateFile", kString}},
           "Starts the process of downloading an update for the menu and stations."},
      }};

  // Flagged as a source interface, so it describes the outgoing events of the class rather than
  // methods a caller invokes; every event argument here is passed by value.
  InterfaceInfo events{
      DIID__IApplicationEvents,
      "_IApplicationEvents",
      "_IApplicationEvents Interface",
      TYPEFLAG_FDISPATCHABLE | TYPEFLAG_SOURCE,
      {
          {kOnNewMedia, "OnNewMedia", {{"strArtist", kString}, {"strTrack", kString}},
           "Event that occurs when new media is available."},
          {kOnNewStation, "OnNewStation",
           {{"strStationID", kString}, {"strStationWebPage", kString}, {"lBitrate", kLong}, {"lServerPort", kLong}},
           "Event that occurs when new station information is available."},
          {kOnFileCached, "OnFileCached",
           {{"strFile", kString},
            {"strArtist", kString},
            {"strTrack", kString},
            {"strGenre", kString},
            {"strStationName", kString},
            {"lDurationSec", kLong},
            {"lBitrate", kLong},
            {"lFileSizeBytes", kLong}},
           "Event that occurs when a new file has been cached."},
          {kOnHaveStationURL, "OnHaveStationURL", {{"strStationURL", kString}},
           "Event that occurs when the Station URL has been retrieved."},
          {kOnConnectionDropped, "OnConnectionDropped", {},
           "Event that occurs when the connection to the MP3 server has been dropped."},
          {kOnStationOffline, "OnStationOffline", {}, "Event that occurs when the specified station is offline."},
          {kOnFileDeleted, "OnFileDeleted", {{"strFile", kString}},
           "Event that occurs when a file is deleted from the cache."},
          {kOnReceivingMenuUpdate, "OnReceivingMenuUpdate", {},
           "Event that occurs while the menu update file is being received."},
          {kOnMenuUpdateComplete, "OnMenuUpdateComplete", {{"strUpdateFile", kString}},
           "Event that occurs when the menu update has completely been received."},
      }};

  // Library version 1.0. The interfaces must stay in this order, because the accessors below read
  // them at indices 0 and 1. The single class entry links CLSID_Application to both interfaces.
  return TypeLibInfo{
      LIBID_TOLVARINESTREAMLib,
      1,
      0,
      "TOLVARINESTREAMLib",
      "TolvarineStream 1.0 Type Library",
      {std::move(methods), std::move(events)},
      {{CLSID_Application, "Application", "Application Class", IID_IApplication, DIID__IApplicationEvents}},
  };
}

}  // namespace

// A function-local static, built on first use under C++ static initialisation rules. Every later
// call returns the same object, whose address the library's registration also passes on.
const TypeLibInfo& TolvarineStreamTypeLib() {
  static const TypeLibInfo lib = MakeTypeLib();
  return lib;
}

// Index 0 is the methods interface, as it was added in MakeTypeLib.
const InterfaceInfo& ApplicationInterfaceInfo() { return TolvarineStreamTypeLib().interfaces[0]; }

// Index 1 is the events interface.
const InterfaceInfo& ApplicationEventsInfo() { return TolvarineStreamTypeLib().interfaces[1]; }
