// The event posters of the control object and its window side: a worker
// posts an event record and waits until the window thread fired it.
#include "engine/application/application.h"

#include "engine/application/application_interface.h"
#include "engine/relay/relay_server.h"

using namespace tolvarine_stream;

void Application::FireNewMedia(const std::string& artist, const std::string& track) {
  m_events.Post({kOnNewMedia, {artist, track}});
}

void Application::FireNewStation(const std::string& stationName, const std::string& webPage, LONG bitrateKbps) {
  m_events.Post({kOnNewStation, {stationName, webPage, bitrateKbps}});
}

void Application::FireFileCached(const std::string& file, const std::string& artist, const std::string& track,
                                 const std::string& genre, const std::string& stationName, LONG durationSec,
                                 LONG bitrateBps, LONG fileSizeBytes) {
  m_events.Post({kOnFileCached, {file, artist, track, genre, stationName, durationSec, bitrateBps, fileSizeBytes}});
}

void Application::FireHaveStationURL(const std::string& url, LONG stationRequest) {
  // The predicate is not tested here: it is posted with the event and checked when the event is
  // fired.
  m_events.Post({kOnHaveStationURL, {url}, StationRequestStillWanted(stationRequest)});
}

void Application::FireConnectionDropped() { m_events.Post({kOnConnectionDropped, {}}); }

void Application::FireStationOffline(LONG stationRequest) {
  m_events.Post({kOnStationOffline, {}, StationRequestStillWanted(stationRequest)});
}

std::function<bool()> Application::StationRequestStillWanted(LONG stationRequest) {
  // Request 0 gets an empty predicate, so its answer is always fired.
  if (stationRequest == 0) return {};
  // The counter is read when the event is fired. After requests 3 and 4, an answer tagged 3
  // returns false because the counter is 4.
  return [this, stationRequest] { return m_lStationRequests.load() == stationRequest; };
}

void Application::FireFileDeleted(const std::string& file) { m_events.Post({kOnFileDeleted, {file}}); }

void Application::FireReceivingMenuUpdate() { m_events.Post({kOnReceivingMenuUpdate, {}}); }

void Application::FireMenuUpdateComplete(const std::string& localPath) {
  m_events.Post({kOnMenuUpdateComplete, {localPath}});
}

void Application::AttachEventWindow(std::function<win::HWND()> window, EventChannel::FireFunction fire) {
  // Only kOnNewStation is changed on its way to `fire`; every other event is passed through as it
  // was posted.
  m_events.Attach(std::move(window), [this, fire = std::move(fire)](const EngineEvent& event) {
    if (event.dispid != kOnNewStation) return fire(event);
    // The relay's port is read when the event is fired, not when it was raised.
    EngineEvent withPort = event;
    withPort.arguments.emplace_back(m_relay->GetServerPort());
    fire(withPort);
  });
}

void Application::EventWindowDestroyed() { m_events.WindowDestroyed(); }

void Application::DetachEventWindow() { m_events.Detach(); }

bool Application::HandleEventMessage(win::UINT message) { return m_events.HandleMessage(message); }
