// The two exchanges with the catalog service: the status request that says
// whether a newer catalog exists, and the download of the update file.
#pragma once

#include "engine/application/application.h"

#include <string>

// Asks the catalog service, on the calling thread, whether an update exists.
// Each output is written only when its marker and both brackets are found in
// the reply; otherwise it keeps what the caller put there.
void GetMenuInfo(const std::string& installationId, const std::string& lastUpdate,
                 LONG maxBitrate, std::string* updateFile, LONG* updateFileSize);

// Body of the menu update thread that DownloadMenuUpdate starts: saves the
// update file as "menuupdate.txt" in the working directory, raising
// OnReceivingMenuUpdate per block written and OnMenuUpdateComplete once.
// The download gives up when the control goes (its shutdown event) or the
// program is asked to end (win::EndRequestedEvent()); a file so cut short is
// removed before the completion.
DWORD MenuUpdateThreadProc(Application* app);
