/*
 * Drives one engine run the way the player's main window and catalog dialog do, making every
 * control call on the container thread. Open registers the library and places the main control,
 * whose events go to OnMainEvent, then the catalog control, whose events are only logged. TuneIn
 * asks for a station address, and the handlers carry on from the answer: they configure and start
 * the stream, then start or stop relay clients. Handlers add to cached_ and listening_ under
 * mutex_, and the test reads copies of both.
 */
#include "tests/e2e/support/engine_run.h"

#include "engine/application/application_interface.h"
#include "tests/e2e/support/process_state.h"
#include "tests/e2e/support/wait_until.h"
#include "tests/engine/application_fixtures/engine_library.h"

#include <cstdlib>
#include <filesystem>

namespace e2e {

namespace fs = std::filesystem;
using namespace tolvarine_stream;

namespace {

constexpr const char* kInstallationId = "e2e-installation-0001";

// Both helpers read argument i of an event; at() throws when there are fewer arguments, and
// std::get throws when the argument holds the other type.
std::string TextOf(const ReceivedEvent& event, size_t i) { return std::get<std::string>(event.arguments.at(i)); }
win::LONG NumberOf(const ReceivedEvent& event, size_t i) { return std::get<win::LONG>(event.arguments.at(i)); }

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// The root is TOLVARINE_TEST_TMP when it is set. remove_all runs first so that files from an
// earlier run under the same name cannot leak in.
std::string FreshTestFolder(const std::string& name) {
  const char* root = std::getenv("TOLVARINE_TEST_TMP");
  const fs::path folder = fs::path(root ? root : "/tmp/tolvarine-e2e") / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder.string();
}

EngineRun::EngineRun(const std::string& folder, PlayerSettings settings)
    : folder_(folder), settings_(std::move(settings)) {
  // The player makes these folders; the engine makes the folders of a record
  // path itself, the record folder too when it has gone.
  fs::create_directories(CacheFolder());
  fs::create_directories(RecordFolder());
  fs::create_directories(folder_ + "/client/copies");
}

// Teardown runs on the container thread: the relay client stops before StopStream, and main is
// destroyed before catalog.
EngineRun::~EngineRun() {
  container_.Call([&] {
    StopListening();
    main_.Call(kStopStream);
    main_.Destroy();
    catalog_.Destroy();
  });
}

bool EngineRun::Open() {
  // The static runs registration once per process, so every later Open in any run sees that first
  // exit code.
  static const int registered = RunRegsvr("");
  if (registered != 0) {
    error_ = "regsvr could not register " + EngineLibraryPath();
    return false;
  }
  // The catalog control is created only after the main one succeeded, so hr is the first failure.
  const com::HRESULT hr = container_.Call([&] {
    const com::HRESULT main = main_.Create(log_, kMainSink, [this](const ReceivedEvent& e) { OnMainEvent(e); });
    return com::FAILED(main) ? main : catalog_.Create(log_, kCatalogSink, nullptr);
  });
  if (com::FAILED(hr)) {
    error_ = "the control could not be placed: " + com::HResultText(hr);
    return false;
  }
  // Counted once both controls are placed, so their own threads never count as leftovers.
  threadsAtStart_ = ThreadCount();
  return true;
}

CatalogUpdate EngineRun::UpdateCatalog(const std::string& lastUpdate, win::LONG maxBitrate, int timeoutMs) {
  CatalogUpdate update;
  container_.Call([&] {
    main_.GetMenuInfo(kInstallationId, lastUpdate, maxBitrate, &update.updateFile, &update.updateFileSize);
    // An empty updateFile means no update was named, so nothing is downloaded and nothing is
    // waited for.
    if (update.updateFile.empty()) return;
    catalog_.Call(kSetWorkingDirectory, {WorkingDirectory()});
    catalog_.Call(kDownloadMenuUpdate, {update.updateFile});
  });
  // The wait's result is ignored; on timeout the update reports whatever arrived so far.
  if (!update.updateFile.empty()) WaitForEvents(kOnMenuUpdateComplete, 1, timeoutMs, kCatalogSink);
  update.blocksReceived = Count(kOnReceivingMenuUpdate, kCatalogSink);
  for (const ReceivedEvent& event : Events(kOnMenuUpdateComplete, kCatalogSink)) {
    update.completedFiles.push_back(TextOf(event, 0));
  }
  return update;
}

void EngineRun::TuneIn(const std::string& stationName, win::LONG bitrateKbps) {
  container_.Call([&] {
    StopListening();
    main_.Call(kStopStream);
    main_.Call(kRequestStationURL, {stationName, bitrateKbps});
  });
}

void EngineRun::StartStation(const std::string& url) {
  container_.Call([&] { ConfigureAndStart(url); });
}

// Called from StartStation and from the OnHaveStationURL handler. Flags are -1 for on and 0 for
// off: maxRewindSpaceMB 100 sends {-1, 100}, and 0 sends {0, 0}.
void EngineRun::ConfigureAndStart(const std::string& url) {
  main_.Call(kSetWorkingDirectory, {WorkingDirectory()});
  main_.Call(kSetRewindCacheEnabled, {settings_.maxRewindSpaceMB > 0 ? -1 : 0, settings_.maxRewindSpaceMB});
  main_.Call(kSetOutputFormat, {settings_.outputFormat});
  main_.Call(kSetRecordDirectory, {RecordFolder()});
  main_.Call(kSetRecordEnabled, {settings_.record ? -1 : 0});
  win::DispatchPendingMessages();
  main_.Call(kClearInclusionArtists);
  main_.Call(kClearExclusionArtists);
  // Both lists are always cleared, so any restriction type other than 1 or 2 leaves them empty.
  if (settings_.restrictionType == 1 || settings_.restrictionType == 2) {
    for (const std::string& artist : settings_.restrictedArtists) {
      main_.Call(settings_.restrictionType == 1 ? kAddInclusionArtist : kAddExclusionArtist, {artist});
    }
  }
  win::DispatchPendingMessages();
  main_.Call(kStartStream, {url});
}

void EngineRun::Stop() {
  container_.Call([&] {
    StopListening();
    main_.Call(kStopStream);
  });
}

void EngineRun::OnMainEvent(const ReceivedEvent& event) {
  switch (event.dispid) {
    case kOnHaveStationURL:
      // An empty address ends the tune-in: the client and the stream are stopped instead of
      // started.
      if (!TextOf(event, 0).empty()) {
        ConfigureAndStart(TextOf(event, 0));
      } else {
        StopListening();
        main_.Call(kStopStream);
      }
      break;
    case kOnNewStation:
      StartListening(NumberOf(event, 3));
      break;
    case kOnConnectionDropped:
    case kOnStationOffline:
      StopListening();
      break;
    case kOnFileCached:
      KeepCopyOfCachedFile(event);
      break;
    default:
      break;
  }
}

void EngineRun::StartListening(int port) {
  // Stopping the previous client first means only the newest Listening can be playing. Each
  // Listening is held on the heap, so its client keeps its address as the vector grows.
  StopListening();
  auto listening = std::make_unique<Listening>();
  listening->session.port = port;
  listening->started = std::chrono::steady_clock::now();
  const std::string name = "relay-client-" + std::to_string(listening_.size() + 1);
  listening->client.Start(port, folder_ + "/client", name);
  std::lock_guard lock(mutex_);
  listening_.push_back(std::move(listening));
}

void EngineRun::StopListening() {
  std::lock_guard lock(mutex_);
  if (listening_.empty()) return;
  Listening& last = *listening_.back();
  // A positive wallSeconds marks the session as stopped, so a second call, such as Stop after a
  // drop, keeps the first timing.
  if (last.session.wallSeconds > 0) return;  // already stopped
  last.session.playedUntilStopped = last.client.Playing();
  last.session.wallSeconds = SecondsSince(last.started);
  last.client.Stop();
}

void EngineRun::KeepCopyOfCachedFile(const ReceivedEvent& event) {
  CachedTrack track{TextOf(event, 0), TextOf(event, 1), TextOf(event, 2),  TextOf(event, 3),
                    TextOf(event, 4), NumberOf(event, 5), NumberOf(event, 6), NumberOf(event, 7), {}};
  std::lock_guard lock(mutex_);
  // The event's position keeps copies of the same name apart: the third event for a.mp3 copies to
  // 3-a.mp3.
  const std::string copy =
      folder_ + "/client/copies/" + std::to_string(cached_.size() + 1) + "-" + fs::path(track.file).filename().string();
  std::error_code error;
  // This overload does not throw; when the copy fails, snapshot stays empty but the track is still
  // recorded.
  if (fs::copy_file(track.file, copy, error)) track.snapshot = copy;
  cached_.push_back(std::move(track));
}

std::vector<ReceivedEvent> EngineRun::Events(com::DISPID dispid, int sinkId) const {
  std::vector<ReceivedEvent> chosen;
  for (const ReceivedEvent& event : log_->EventsOf(sinkId)) {
    if (event.dispid == dispid) chosen.push_back(event);
  }
  return chosen;
}

bool EngineRun::WaitForEvents(com::DISPID dispid, size_t count, int timeoutMs, int sinkId) const {
  return WaitUntil([&] { return Count(dispid, sinkId) >= count; }, timeoutMs);
}

std::vector<CachedTrack> EngineRun::CachedTracks() const {
  std::lock_guard lock(mutex_);
  return cached_;
}

std::optional<CachedTrack> EngineRun::CachedTrackOf(const std::string& track) const {
  for (const CachedTrack& cached : CachedTracks()) {
    if (cached.track == track) return cached;
  }
  return std::nullopt;
}

std::vector<ListeningSession> EngineRun::ListeningSessions() const {
  std::lock_guard lock(mutex_);
  std::vector<ListeningSession> sessions;
  for (const auto& listening : listening_) {
    ListeningSession session = listening->session;
    session.decodedSeconds = listening->client.DecodedSeconds();
    session.exitCode = listening->client.ExitCode();
    session.log = listening->client.Log();
    sessions.push_back(session);
  }
  return sessions;
}

double EngineRun::HeardSeconds() const {
  std::lock_guard lock(mutex_);
  return listening_.empty() ? 0.0 : listening_.back()->client.DecodedSeconds();
}

Leftovers EngineRun::WhatTheStopLeft(int patienceMs) const {
  // The wait's outcome is not checked; threadsAboveStart is whatever difference remains after
  // patienceMs.
  WaitUntil([&] { return ThreadCount() <= threadsAtStart_; }, patienceMs);
  return Leftovers{ThreadCount() - threadsAtStart_, OpenFilesUnder(folder_), FilesBelow(WorkFolder())};
}

}  // namespace e2e
