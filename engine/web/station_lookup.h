// The station lookup: a station's catalog name and bitrate become its stream
// address through the station directory service.
#pragma once

#include "engine/application/application.h"

#include <string>

// Body of the station-URL thread that RequestStationURL starts. Raises exactly
// one of OnHaveStationURL (with the stream address) or OnStationOffline,
// which reaches the sinks only while no later request was made. The lookup
// gives up when the control goes (its shutdown event).
DWORD StationUrlThreadProc(Application* app, const StationRequest& request);

// Walks the directory's result page for the row of `stationName` at
// `bitrateKbps` in MP3; true and the row's playlist link when one matches.
bool FindStationInDirectory(const std::string& page, const std::string& stationName,
                            LONG bitrateKbps, std::string* link);

// The stream address of a playlist: from its first "http://" up to the line
// feed after it, trimmed. False when there is none.
bool FindStreamAddress(const std::string& playlist, std::string* address);
