#include "engine/web/station_lookup.h"

#include "engine/web/web_paths.h"
#include "engine/web/web_request.h"

namespace {

// Looks the station up and fetches its playlist over one connection to the
// directory; true with the stream address when both succeed. Gives up when
// `cancel` is signalled.
bool LookUpStreamAddress(const std::string& stationName, LONG bitrateKbps, const win::HANDLE& cancel,
                         std::string* address) {
  auto session = OpenInternet({cancel});
  if (!session) return false;
  auto connection = ConnectToService(*session, DirectoryServiceAddress());
  if (!connection) return false;
  std::string page;
  HttpGetText(*connection, DirectoryLookupPath(stationName), &page);
  std::string link;
  if (!FindStationInDirectory(page, stationName, bitrateKbps, &link)) return false;
  std::string playlist;
  HttpGetText(*connection, link, &playlist);
  return FindStreamAddress(playlist, address);
}

}  // namespace

DWORD StationUrlThreadProc(Application* app, const StationRequest& request) {
  std::string address;
  // The connection is closed before the player hears the answer.
  if (LookUpStreamAddress(request.stationName, request.bitrateKbps, app->m_hShutdownEvent, &address)) {
    app->FireHaveStationURL(address, request.number);
  } else {
    app->FireStationOffline(request.number);
  }
  return 0;
}
