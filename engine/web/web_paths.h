// The request paths of the engine's exchanges. Values put into a query string
// are percent-encoded (every byte but letters, digits and "-._~"), so that
// spaces, "&", "#" and "+" in a station name, an identifier or a date stay data.
#pragma once

#include "platform/win/types.h"

#include <string>

std::string EncodeQueryValue(const std::string& value);

// The directory's search for a station name.
std::string DirectoryLookupPath(const std::string& stationName);

// The catalog service's status request.
std::string MenuStatusPath(const std::string& installationId, const std::string& lastUpdate,
                           win::LONG maxBitrate);

// The update file's server path as requested: each space becomes "%20", every
// other character stays as it is.
std::string UpdateFileRequestPath(const std::string& serverPath);
