// What the stream reader hands to the thread that finishes one track. Made on
// the heap at the hand-over; the finishing thread owns and deletes it. The
// settings are those in force at the hand-over.
#pragma once

#include "platform/win/types.h"

#include <string>

class Application;

struct TrackJob {
  Application* pOwner = nullptr;  // the object whose stream produced the file
  std::string strFile;            // full path of the work file
  std::string strTrack;
  std::string strArtist;
  std::string strGenre;           // the station's genre
  std::string strStationName;     // the station's name (icy-name)
  win::LONG bOutputMP3 = 0;
  win::LONG bRewindCache = 0;
  win::LONG lMaxRewindSpaceMB = 0;
  win::LONG bRecord = 0;          // record mode, else the capture request
  std::string strRecordDir;
  win::LONG bPartialTrack = 0;    // the track is incomplete: cache it, never record it
};
